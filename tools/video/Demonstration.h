// The demonstration the instruction video shows, scene by scene in the order of the narration's lines: what
// the pointer and the keys do on task 1's screen while each line is spoken.
#pragma once

#include "tools/video/DemoRecorder.h"
#include "tools/video/TaskScreenMap.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class Demonstration {
public:
    // Speech begins this long after its scene does, and the picture holds this long after the words end
    // (make_instruction.sh lays the words on with the same lead).
    static constexpr double kLead = 0.3;
    static constexpr double kPause = 0.6;

    // `spoken` gives each scene's words' length in seconds; a scene without a line is an error.
    Demonstration(DemoRecorder& recorder, TaskScreenMap& screen, const std::map<std::string, double>& spoken);

    void Play();

private:
    void Scene(const std::string& name, const std::function<void()>& play);
    // A band drawn round two neighbouring files of a row, from the white gap before the first to the gap
    // after the second.
    void Band();
    void ChooseFromContextMenu(const wchar_t* row);
    // Throws, naming the scene, when what it shows did not happen.
    void Expect(bool happened, const std::string& what) const;
    // Whether the list shows an item of that name; whether exactly these items are selected, or cut.
    bool Shows(const std::wstring& name, bool folder = false) const;
    bool Selected(const std::vector<std::wstring>& names) const;
    bool Cut(const std::vector<std::wstring>& names) const;
    // Whether the list shows the named folder's contents.
    bool InFolder(const std::wstring& folder) const;

    DemoRecorder& r;
    TaskScreenMap& s;
    const std::map<std::string, double>& m_spoken;
};
