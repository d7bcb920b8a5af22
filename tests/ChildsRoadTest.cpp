// The whole exercise played as a child plays it, through real pointer and key events only: a name on the
// start screen, the instruction skipped, the three tasks solved with drags, menus, the clipboard, new
// folders and renames, the done button pressed, the praise waited for, and the results screen reached.
#include "platform/resources/ResourceNames.h"
#include "support/ExercisePlay.h"

#include <cstdint>
#include <string>

class ChildsRoad : public ExercisePlay {};

TEST_F(ChildsRoad, FromTheNameToTheResults)
{
    // The start screen: a name, Enter.
    Type("Мила");
    SaveFrame("road-start");
    Press(VK_RETURN);
    ASSERT_TRUE(app->instructionShowing);
    Wait(1000);
    SaveFrame("road-instruction");
    Press(VK_ESCAPE);

    // Task 1: three folders from the background's menu, the files dragged onto them.
    ASSERT_NE(Explorer(), nullptr);
    const std::int64_t firstStart = clock->CalendarSeconds();
    IMDialogBase<IMEmptyView>* first = TaskScreen();
    SaveFrame("road-task1");
    const std::wstring untouched = Tree();
    Click(Button(kDoneButton));
    EXPECT_EQ(TaskScreen(), first) << "a wrong tree keeps the task";
    EXPECT_EQ(Cloud(), nullptr) << "and gets no praise";
    EXPECT_TRUE(ErrorSoundPlaying());
    EXPECT_EQ(Tree(), untouched);

    MakeFolder("Времена года");
    MakeFolder("Насекомые");
    MakeFolder("Техника");
    DragInto({L"Зима2.gif", L"Лето.jpg", L"Осень.jpg", L"Весна.txt", L"Весна2.png", L"Времена года (Vivazodizo).mp3"},
             L"Времена года");
    DragInto({L"Бабочка.jpg", L"Кузнечик.jpg", L"Про кузнечика.txt"}, L"Насекомые");
    DragInto({L"Вертолет.jpg", L"Вертолет.wav"}, L"Техника", kRightButton);
    DragInto({L"Мониторы.jpg", L"Сканер.tif", L"Трамвай.jpg"}, L"Техника");
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима2.gif Лето.jpg Осень.jpg Весна.txt Весна2.png Времена года "
                      L"(Vivazodizo).mp3} Насекомые{Бабочка.jpg Кузнечик.jpg Про кузнечика.txt} "
                      L"Техника{Вертолет.jpg Вертолет.wav Мониторы.jpg Сканер.tif Трамвай.jpg}}");
    DoneAndPraise("road-praise1");

    // Task 2: folders from the File menu, the files cut and pasted between folders, the old ones deleted
    // from the context menu.
    ASSERT_NE(Explorer(), nullptr);
    SaveFrame("road-task2");
    SolveTheSecondTask();
    EXPECT_EQ(Tree(), L"C:{Звуки{Времена года (Vivazodizo).mp3 Вертолет.wav} Картинки{Зима2.gif Лето.jpg "
                      L"Осень.jpg Весна2.png Бабочка.jpg Кузнечик.jpg Вертолет.jpg Мониторы.jpg Трамвай.jpg "
                      L"Сканер.tif} Тексты{Весна.txt Про кузнечика.txt}}");
    DoneAndPraise("road-praise2");

    // Task 3: a folder for every type, the files sorted into them, numbered by F2, the old folders deleted
    // with the toolbar.
    ASSERT_NE(Explorer(), nullptr);
    SaveFrame("road-task3");
    SolveTheThirdTask();
    EXPECT_EQ(Tree(), L"C:{GIF{001.gif} JPG{001.jpg 002.jpg 003.jpg 004.jpg 005.jpg 006.jpg 007.jpg} "
                      L"MP3{001.mp3} PNG{001.png} TIF{001.tif} TXT{001.txt 002.txt} WAV{001.wav}}");
    DoneAndPraise("road-praise3");

    // The results screen names the child; the rows tell one start per task, no extra instruction, and the
    // whole run's time.
    EXPECT_EQ(TaskScreen(), nullptr);
    ASSERT_NE(Text(L"ЗАДАНИЕ ВЫПОЛНЕНО"), nullptr);
    EXPECT_NE(Text(L"Мила"), nullptr);
    SaveFrame("road-results");
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::get<0>(rows[i]), L"Время начала работы с упражнением");
        EXPECT_FALSE(std::get<1>(rows[i]).empty());
    }
    EXPECT_EQ(rows[3], std::make_tuple(std::wstring(L"Количество дополнительных вызовов инструкций"),
                                       std::wstring(L"0"), std::wstring(L"Number")));
    EXPECT_EQ(std::get<0>(rows[4]), L"Общее время работы с упражнением. с.");
    const long seconds = std::stol(std::get<1>(rows[4]));
    const std::int64_t since = clock->CalendarSeconds() - firstStart;
    EXPECT_GT(since, 60) << "the child took a while";
    EXPECT_GE(seconds, since - 1) << "measured from the first task's start";
    EXPECT_LE(seconds, since + 1);
}
