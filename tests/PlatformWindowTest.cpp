// The window's message queue on the headless backend: real SDL events in, Windows messages out.
#include "platform/Clock.h"
#include "platform/headless/Headless.h"
#include "platform/render/RenderDevice.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace headless = platform::headless;

namespace {

// Drives the window layer from both ends: tests push synthetic input through the headless backend,
// then read the resulting Windows messages and compare them with exact lists. The fixture turns
// the backend on, registers a class, creates an 800x600 window and empties the queue, so each test
// starts from silence; its drain helper removes messages without dispatching them. Only the Alt+F4
// test runs a real dispatch loop, and what reaches the window procedure there is collected in a
// global list. Time comes from a manual clock, so double-click and wait limits are tested without
// sleeping, except in two tests that install the system clock because a second thread is involved.
struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Lets whole vectors of messages be compared with one EXPECT_EQ, so order, count and
    // parameters are all checked together.
    friend bool operator==(const Message&, const Message&) = default;
};

// GoogleTest picks this up to print messages when a comparison fails. The stream is set back to
// decimal at the end so that later numbers in the same output are not shown in hex.
std::ostream& operator<<(std::ostream& os, const Message& m)
{
    return os << std::hex << "{0x" << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam << "}" << std::dec;
}

// Filled only by RecordingProcedure. It has to be global because a window procedure is a plain
// function with no test object to reach.
std::vector<Message> g_procedureCalls;

// Records the call before acting on it, so messages that DefWindowProcW triggers from inside a
// call are listed after their cause. WM_CLOSE gets no handling of its own here and is left to
// DefWindowProcW.
LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_procedureCalls.push_back(Message{message, wParam, lParam});
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Builds the lParam of a key message: repeat count 1 in the low word, scan code from bit 16,
// extended flag in bit 24, and the caller's state bits on top. Pressing A (scan 0x1E) gives
// 0x001E0001; Left arrow (0x4B, extended) gives 0x014B0001.
LPARAM KeyLParam(unsigned scan, bool extended, unsigned flags)
{
    return static_cast<LPARAM>(1u | (scan << 16) | (extended ? 1u << 24 : 0u) | flags);
}
// Bit 29 is the context code: Alt was down when the key message was made.
constexpr unsigned kAltContext = 1u << 29;
constexpr unsigned kUp = 3u << 30;   // previous state down, transition up

class PlatformWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before any window call, so that the window is created on the headless backend
        // and the manual clock is in place.
        m_clock = &headless::Enable();
        // Cleared before the window exists, so any procedure call made during creation would also
        // show up in the Alt+F4 test's exact list.
        g_procedureCalls.clear();
        WNDCLASSW wc;
        // Windows reports double clicks only to classes with this style; the double-click test
        // depends on it.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProcedure;
        wc.lpszClassName = L"PlatformTestClass";
        // A name can be registered only once while its class exists, and every fixture test
        // registers this one, so Disable() has to leave the name free again when the tests share a
        // process.
        ASSERT_NE(RegisterClassW(&wc), 0);
        m_window = CreateWindowExW(WS_EX_LEFT, L"PlatformTestClass", L"Проводник", WS_POPUP, CW_USEDEFAULT,
                                   CW_USEDEFAULT, 800, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        ShowWindow(m_window, SW_SHOWDEFAULT);
        Take();   // what SDL itself reports about the new window
    }
    // GoogleTest runs this even after a failed ASSERT in SetUp, so the backend does not stay
    // enabled for the next test.
    void TearDown() override { headless::Disable(); }

    // Empties the queue and returns what was in it, in order. Nothing is translated or dispatched,
    // so the window procedure does not see these messages and any WM_CHAR in the result was
    // produced without TranslateMessage.
    std::vector<Message> Take()
    {
        std::vector<Message> out;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT belongs to the thread and carries no window; anything else must be addressed
            // to the fixture's window.
            EXPECT_TRUE(msg.hwnd == m_window || msg.message == WM_QUIT);
            out.push_back(Message{msg.message, msg.wParam, msg.lParam});
        }
        return out;
    }

    platform::ManualClock* m_clock = nullptr;
    HWND m_window = nullptr;
};

TEST_F(PlatformWindowTest, KeysBecomeVirtualKeysWithScanCodesAndControlCharacters)
{
    struct Case {
        UINT vk;
        unsigned scan;
        bool extended;
        WPARAM character;   // 0: the key makes no WM_CHAR itself
    };
    // Letters, digits and space have character 0 because their text arrives separately, through
    // PushText. Enter, Escape, Backspace and Tab make their control character from the key press
    // alone.
    const Case cases[] = {
        {'A', 0x1E, false, 0},        {'7', 0x08, false, 0},
        {VK_F1, 0x3B, false, 0},      {VK_F4, 0x3E, false, 0},
        {VK_F12, 0x58, false, 0},     {VK_LEFT, 0x4B, true, 0},
        {VK_DELETE, 0x53, true, 0},   {VK_NUMPAD0 + 5, 0x4C, false, 0},
        {VK_SPACE, 0x39, false, 0},   {VK_RETURN, 0x1C, false, 13},
        {VK_ESCAPE, 0x01, false, 27}, {VK_BACK, 0x0E, false, 8},
        {VK_TAB, 0x0F, false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        headless::PushKey(c.vk, true);
        headless::PushKey(c.vk, false);
        // The character sits between press and release and repeats the press's lParam. Enter gives
        // WM_KEYDOWN with 0x001C0001, WM_CHAR 13 with the same value, then WM_KEYUP with
        // 0xC01C0001.
        std::vector<Message> expected{{WM_KEYDOWN, c.vk, KeyLParam(c.scan, c.extended, 0)}};
        if (c.character)
            expected.push_back({WM_CHAR, c.character, KeyLParam(c.scan, c.extended, 0)});
        expected.push_back({WM_KEYUP, c.vk, KeyLParam(c.scan, c.extended, kUp)});
        EXPECT_EQ(Take(), expected);
    }
    // Auto-repeat: a second press without a release sets the previous-state bit.
    headless::PushKey('A', true);
    headless::PushKey('A', true);
    headless::PushKey('A', false);
    // Each repeat is a message of its own with count 1, not a raised count in one message; only
    // bit 30 tells the second press, 0x401E0001, from the first.
    EXPECT_EQ(Take(), (std::vector<Message>{{WM_KEYDOWN, 'A', KeyLParam(0x1E, false, 0)},
                                            {WM_KEYDOWN, 'A', KeyLParam(0x1E, false, 1u << 30)},
                                            {WM_KEYUP, 'A', KeyLParam(0x1E, false, kUp)}}));
}

TEST_F(PlatformWindowTest, AltCombinationsAreSystemKeysAndModifiersAreTracked)
{
    headless::PushKey(VK_MENU, true);
    headless::PushKey(VK_F4, true);
    headless::PushKey(VK_F4, false);
    headless::PushKey(VK_RETURN, true);
    headless::PushText("x");   // typed with Alt: a system character, not WM_CHAR
    // Alt's own press already carries the context bit. Neither Alt+Enter nor the typed "x" adds a
    // character message to the list.
    EXPECT_EQ(Take(), (std::vector<Message>{{WM_SYSKEYDOWN, VK_MENU, KeyLParam(0x38, false, kAltContext)},
                                            {WM_SYSKEYDOWN, VK_F4, KeyLParam(0x3E, false, kAltContext)},
                                            {WM_SYSKEYUP, VK_F4, KeyLParam(0x3E, false, kAltContext | kUp)},
                                            {WM_SYSKEYDOWN, VK_RETURN, KeyLParam(0x1C, false, kAltContext)}}));
    // The top bit of the 16-bit result means "down now". A plain VK_MENU push counts as the left
    // Alt, so both codes read as down.
    EXPECT_NE(GetAsyncKeyState(VK_MENU) & 0x8000, 0);
    EXPECT_NE(GetAsyncKeyState(VK_LMENU) & 0x8000, 0);
    headless::PushKey(VK_RETURN, false);
    headless::PushKey(VK_MENU, false);
    headless::PushKey('A', true);
    // Enter is released while Alt is held and keeps the context bit. Alt's own release is still a
    // system message but without that bit, since Alt is up by then; the next key is an ordinary
    // WM_KEYDOWN again.
    EXPECT_EQ(Take(), (std::vector<Message>{{WM_SYSKEYUP, VK_RETURN, KeyLParam(0x1C, false, kAltContext | kUp)},
                                            {WM_SYSKEYUP, VK_MENU, KeyLParam(0x38, false, kUp)},
                                            {WM_KEYDOWN, 'A', KeyLParam(0x1E, false, 0)}}));
    EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);

    // Ctrl of either side is VK_CONTROL in messages and in GetAsyncKeyState.
    headless::PushKey(VK_RCONTROL, true);
    // The message names the generic VK_CONTROL; the extended bit is what marks the right-hand key,
    // as both sides share scan code 0x1D.
    EXPECT_EQ(Take(), (std::vector<Message>{{WM_KEYDOWN, VK_CONTROL, KeyLParam(0x1D, true, 0)}}));
    EXPECT_NE(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_LCONTROL), 0);
    headless::PushKey(VK_RCONTROL, false);
    // The release is drained before the state is read, the same order as in the checks above.
    Take();
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
}

TEST_F(PlatformWindowTest, TypedTextBecomesUtf16Characters)
{
    headless::PushText("aЯ😀");
    // The emoji is U+1F600, beyond 16 bits, so it comes as a surrogate pair: 0xF600 remains after
    // subtracting 0x10000, its top ten bits give 0xD83D and its low ten 0xDE00. The lParam is just
    // repeat count 1, with no scan code because no key is involved.
    EXPECT_EQ(Take(), (std::vector<Message>{
                          {WM_CHAR, 'a', 1}, {WM_CHAR, 0x42F, 1}, {WM_CHAR, 0xD83D, 1}, {WM_CHAR, 0xDE00, 1}}));
    // Longer than one SDL text event holds: split between characters, nothing lost or reordered.
    const std::string word = "Времена года, лето и зима";
    // The text is 45 bytes of UTF-8 with two bytes per Cyrillic letter, so a split at an arbitrary
    // byte could cut a letter in half.
    headless::PushText(word);
    std::wstring received;
    for (const Message& m : Take()) {
        ASSERT_EQ(m.message, WM_CHAR);
        // One message is one UTF-16 unit. Every character here fits in one, so the comparison
        // holds whatever the width of wchar_t.
        received += static_cast<wchar_t>(m.wParam);
    }
    EXPECT_EQ(received, L"Времена года, лето и зима");
}

TEST_F(PlatformWindowTest, MouseMessagesCarryKeyStateAndSignedPosition)
{
    headless::PushKey(VK_SHIFT, true);
    // Buttons are numbered 1 left, 2 right, 3 middle, unlike SDL's own numbering, where 2 is the
    // middle and 3 the right.
    headless::PushMouseButton(1, true, 10, 20);
    headless::PushMouseButton(2, true, 11, 21);
    headless::PushMouseButton(1, false, 12, 22);
    headless::PushMouseMove(-5, 599);
    headless::PushMouseButton(2, false, -5, 599);
    headless::PushKey(VK_SHIFT, false);
    headless::PushMouseButton(3, true, 300, 400);
    headless::PushMouseButton(3, false, 300, 400);
    auto messages = Take();
    // Shift matters here only through MK_SHIFT; its own key messages are dropped.
    std::erase_if(messages, [](const Message& m) { return m.message == WM_KEYDOWN || m.message == WM_KEYUP; });
    // The key state is the one after the event: a press includes its own button and a release does
    // not. The move inserted before a button event still shows the state before it. No move is
    // inserted when the position is unchanged, as for the right release at (-5, 599).
    EXPECT_EQ(messages,
              // A button somewhere the pointer was not seen moving to is preceded by a move there.
              (std::vector<Message>{{WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(10, 20)},
                                    {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 20)},
                                    {WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(11, 21)},
                                    {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT, MAKELPARAM(11, 21)},
                                    {WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON | MK_SHIFT, MAKELPARAM(12, 22)},
                                    {WM_LBUTTONUP, MK_RBUTTON | MK_SHIFT, MAKELPARAM(12, 22)},
                                    {WM_MOUSEMOVE, MK_RBUTTON | MK_SHIFT, MAKELPARAM(-5, 599)},
                                    {WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(-5, 599)},
                                    {WM_MOUSEMOVE, 0, MAKELPARAM(300, 400)},
                                    {WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(300, 400)},
                                    {WM_MBUTTONUP, 0, MAKELPARAM(300, 400)}}));
    // GET_X_LPARAM sign-extends the low word; read as unsigned, -5 would be 65531.
    EXPECT_EQ(GET_X_LPARAM(messages[6].lParam), -5);
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor, (POINT{300, 400}));

    // The pointer leaving the window moves the cursor out of the client area for the hover test.
    headless::PushWindowEvent(headless::WindowEvent::Leave);
    EXPECT_TRUE(Take().empty());
    ASSERT_TRUE(GetCursorPos(&cursor));
    RECT client;
    ASSERT_TRUE(GetClientRect(m_window, &client));
    EXPECT_EQ(client, (RECT{0, 0, 800, 600}));
    // The right and bottom edges are exclusive, so a cursor at x = 800 would already count as
    // outside.
    EXPECT_FALSE(cursor.x >= client.left && cursor.x < client.right && cursor.y >= client.top &&
                 cursor.y < client.bottom);
}

TEST_F(PlatformWindowTest, SecondPressSoonAndNearIsADoubleClick)
{
    ASSERT_EQ(GetDoubleClickTime(), 500u);
    struct Case {
        int button;
        int delayMs;
        int dx;
        UINT expected;
    };
    // The cases sit on the limits: exactly 500 ms still pairs and 501 does not; 3 pixels apart is
    // near enough and 10 is not.
    const Case cases[] = {
        {1, 200, 0, WM_LBUTTONDBLCLK}, {1, 500, 3, WM_LBUTTONDBLCLK}, {1, 501, 0, WM_LBUTTONDOWN},
        {1, 100, 10, WM_LBUTTONDOWN},  {2, 300, 0, WM_RBUTTONDBLCLK}, {3, 300, 0, WM_MBUTTONDBLCLK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " after " << c.delayMs << " ms, dx " << c.dx);
        m_clock->AdvanceMs(10'000);   // forget earlier presses
        headless::PushMouseButton(c.button, true, 100, 100);
        headless::PushMouseButton(c.button, false, 100, 100);
        // Discards the first click, so only the second press and release are examined.
        Take();
        m_clock->AdvanceMs(c.delayMs);
        headless::PushMouseButton(c.button, true, 100 + c.dx, 100);
        headless::PushMouseButton(c.button, false, 100 + c.dx, 100);
        auto messages = Take();
        // A shifted second press is preceded by a move, which would upset the count of two.
        std::erase_if(messages, [](const Message& m) { return m.message == WM_MOUSEMOVE; });
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].message, c.expected);
    }
    // A third quick press starts over; a press of another button in between breaks the pair.
    m_clock->AdvanceMs(10'000);
    // The clock stands still here, so every press is within the time limit and only the pairing
    // rules decide the outcome.
    for (int i = 0; i < 3; ++i) {
        headless::PushMouseButton(1, true, 50, 50);
        headless::PushMouseButton(1, false, 50, 50);
    }
    // Without this press the following left one would pair with the third and become a double
    // click.
    headless::PushMouseButton(2, true, 50, 50);
    headless::PushMouseButton(1, true, 50, 50);
    std::vector<UINT> presses;
    for (const Message& m : Take())
        if (m.message != WM_LBUTTONUP && m.message != WM_RBUTTONUP && m.message != WM_MOUSEMOVE)
            presses.push_back(m.message);
    EXPECT_EQ(presses,
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDOWN}));
}

TEST_F(PlatformWindowTest, WheelReportsNotchesOf120WithKeyStateAndCursor)
{
    // Wheel events are pushed without a position, so the one expected in lParam comes from this
    // move.
    headless::PushMouseMove(100, 200);
    headless::PushKey(VK_CONTROL, true);
    headless::PushMouseWheel(1);
    headless::PushMouseWheel(-2);
    std::vector<Message> wheel;
    for (const Message& m : Take())
        if (m.message == WM_MOUSEWHEEL)
            wheel.push_back(m);
    ASSERT_EQ(wheel.size(), 2u);
    // The high word of wParam is a signed distance, 120 per notch: two notches back are -240,
    // stored as 0xFF10, hence the cast to short.
    EXPECT_EQ(static_cast<short>(HIWORD(wheel[0].wParam)), 120);
    EXPECT_EQ(LOWORD(wheel[0].wParam), MK_CONTROL);
    EXPECT_EQ(wheel[0].lParam, MAKELPARAM(100, 200));
    EXPECT_EQ(static_cast<short>(HIWORD(wheel[1].wParam)), -240);
}

TEST_F(PlatformWindowTest, WindowManagerEventsBecomeWindowMessages)
{
    using headless::WindowEvent;
    struct Case {
        WindowEvent event;
        std::vector<Message> expected;
    };
    // The order matters because all cases act on the same window: Restore follows Minimize and
    // Show follows Hide. Restore's WM_PAINT is gone once taken, though nothing validates the
    // window, so the next case does not see it again.
    const Case cases[] = {
        {WindowEvent::Close, {{WM_CLOSE, 0, 0}}},
        {WindowEvent::Minimize, {{WM_SIZE, SIZE_MINIMIZED, 0}}},
        {WindowEvent::Restore, {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)}, {WM_PAINT, 0, 0}}},
        {WindowEvent::Hide, {{WM_SHOWWINDOW, 0, 0}}},
        {WindowEvent::Show, {{WM_SHOWWINDOW, 1, 0}}},
        {WindowEvent::Expose, {{WM_PAINT, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event));
        headless::PushWindowEvent(c.event);
        EXPECT_EQ(Take(), c.expected);
    }
    // Paint requests merge while one is pending.
    headless::PushWindowEvent(WindowEvent::Expose);
    headless::PushWindowEvent(WindowEvent::Expose);
    EXPECT_EQ(Take(), (std::vector<Message>{{WM_PAINT, 0, 0}}));
}

TEST_F(PlatformWindowTest, AltF4ClosesAndDestroysTheWindowThenQuits)
{
    headless::PushKey(VK_MENU, true);
    headless::PushKey(VK_F4, true);
    MSG msg{};
    int guard = 0;
    // Stops after 99 passes, so a missing WM_QUIT fails the test instead of hanging it.
    while (msg.message != WM_QUIT && ++guard < 100) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    EXPECT_EQ(msg.message, WM_QUIT);
    // The chain runs through the default handling: Alt+F4 leads to WM_CLOSE, that destroys the
    // window, and WM_DESTROY makes RecordingProcedure post the quit message. WM_QUIT has no window
    // and so is not in the list.
    EXPECT_EQ(g_procedureCalls, (std::vector<Message>{{WM_SYSKEYDOWN, VK_MENU, KeyLParam(0x38, false, kAltContext)},
                                                      {WM_SYSKEYDOWN, VK_F4, KeyLParam(0x3E, false, kAltContext)},
                                                      {WM_CLOSE, 0, 0},
                                                      {WM_DESTROY, 0, 0}}));
    // The fixture still holds the old handle value; using it must fail cleanly with an error code.
    EXPECT_FALSE(DestroyWindow(m_window));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessageW(m_window, WM_CLOSE, 0, 0));
    // Events for the destroyed window go nowhere.
    headless::PushKey('B', true);
    EXPECT_TRUE(Take().empty());
}

TEST_F(PlatformWindowTest, WaitEndsAtOnceForQueuedMessagesOrAfterTheTimeOnTheClock)
{
    const std::int64_t before = m_clock->Counter();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 7, QS_ALLEVENTS), WAIT_TIMEOUT);
    // The counter runs in microseconds, so the 7 ms wait moves the manual clock by exactly 7000.
    EXPECT_EQ(m_clock->Counter() - before, 7'000);
    PostMessageW(m_window, WM_PAINT, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 7, QS_ALLEVENTS), WAIT_OBJECT_0);
    // Still 7000 in total: with a message already queued, the second wait used no time.
    EXPECT_EQ(m_clock->Counter() - before, 7'000);
}

TEST_F(PlatformWindowTest, PostFromAnotherThreadWakesAWaitOnTheSystemClock)
{
    // The worker sleeps in real time, so the wait must run on real time too.
    platform::InstallClock(std::make_unique<platform::SystemClock>());
    const UINT message = RegisterWindowMessageW(L"WM_IM_ONSOUNDPOUSE");
    std::thread worker([&] {
        // Gives the main thread time to enter the wait. If the post came first, the queued message
        // would end the wait at once and the checks would still hold.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageW(m_window, message, 7, 9);
    });
    const auto start = std::chrono::steady_clock::now();
    // -1 becomes the largest DWORD, which is INFINITE, so a timeout cannot end this wait.
    const DWORD result = MsgWaitForMultipleObjects(0, nullptr, FALSE, -1, QS_ALLEVENTS);
    const auto waited = std::chrono::steady_clock::now() - start;
    worker.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(Take(), (std::vector<Message>{{message, 7, 9}}));
}

TEST_F(PlatformWindowTest, EventsArrivingTogetherDuringAWaitKeepTheirOrder)
{
    platform::InstallClock(std::make_unique<platform::SystemClock>());
    // A press and its release come in one batch, as a quick click or a touch does.
    std::thread worker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        headless::PushMouseClick(1, 40, 30);
    });
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2000, QS_ALLEVENTS);
    // Joined before draining, so the whole click has been pushed by the time the queue is read.
    worker.join();
    std::vector<UINT> buttons;
    for (const Message& m : Take())
        if (m.message != WM_MOUSEMOVE)
            buttons.push_back(m.message);
    EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST(PlatformWindowMessages, RegisteredNumbersAreStablePerNameAcrossThreads)
{
    const UINT play = RegisterWindowMessageW(L"WM_IM_ONSOUNDPLAY");
    // Windows gives registered messages numbers from 0xC000 up, clear of the system's and an
    // application's own ranges.
    EXPECT_GE(play, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(L"WM_IM_ONSOUNDPLAY"), play);
    EXPECT_NE(RegisterWindowMessageW(L"WM_IM_ONSOUNDSTOP"), play);

    constexpr int kThreads = 8;
    constexpr int kNames = 40;
    // Sized in advance, with each thread appending only to its own inner vector, so no lock is
    // needed; the results are read after all joins.
    std::vector<std::vector<UINT>> seen(kThreads);
    std::vector<std::thread> threads;
    // The thread index is captured by value because the loop variable changes while the threads
    // run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kNames; ++i)
                seen[t].push_back(RegisterWindowMessageW((L"thread-test-" + std::to_wstring(i)).c_str()));
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]);
    // A set drops duplicates, so 40 remaining entries mean that no two names share a number.
    EXPECT_EQ(std::set<UINT>(seen[0].begin(), seen[0].end()).size(), static_cast<std::size_t>(kNames));
}

TEST_F(PlatformWindowTest, CursorDisplayCountAndClassRegistration)
{
    // ShowCursor returns the new display count, which starts at 0; the calls are balanced to end
    // there again.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);

    WNDCLASSW wc;
    wc.lpfnWndProc = RecordingProcedure;
    wc.lpszClassName = L"PlatformTestClass";
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

// Does without the fixture, whose SetUp requires a window to be created, and so enables and
// disables the backend by hand.
TEST(PlatformWindowNoDisplay, CreationFailsWithOneLineAndTheNoDisplayCode)
{
    headless::Enable();
    // Disable() puts the variable back as it was before Enable().
    setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
    WNDCLASSW wc;
    wc.lpfnWndProc = RecordingProcedure;
    wc.lpszClassName = L"PlatformNoDisplayClass";
    ASSERT_NE(RegisterClassW(&wc), 0);
    testing::internal::CaptureStderr();
    HWND window = CreateWindowExW(0, L"PlatformNoDisplayClass", L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                  nullptr, nullptr);
    const std::string errors = testing::internal::GetCapturedStderr();
    // Read before Direct3DCreate9, which could replace the error code.
    const DWORD error = GetLastError();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    // The results are already in local variables, so the environment is restored before they are
    // checked.
    headless::Disable();
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(error, ERROR_NO_DISPLAY);
    // rfind with position 0 can match only at the start, so this tests the prefix; together with
    // the single newline below it means one line of output.
    EXPECT_EQ(errors.rfind("Не удалось открыть окно: ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
    EXPECT_EQ(d3d, nullptr);
}

}
