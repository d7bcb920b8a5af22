// One run of the exercise as it is kept on disk: who ran it (the name as typed), when it started, and its
// rows, written once into a file of its own and never changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RunRecord {
public:
    struct Row {
        std::wstring caption, value, type;
    };

    // The run's name, unique across machines, of letters, digits and "-_." (not first); its file is this
    // with ".run" after it.
    std::string id;
    // Seconds since the epoch.
    std::int64_t start = 0;
    // The name as typed (as the workbook stores it).
    std::wstring name;
    std::vector<Row> rows;
    // Whether the run reached its results; a run cut short keeps the rows it had.
    bool finished = false;

    // One line of text with no line break and no "--" in it (so that it may stand in an XML comment).
    std::string Line() const;
    static std::optional<RunRecord> FromLine(std::string_view line);

    // The content of the run's own file, and back; nothing when the bytes are no run.
    std::string FileBytes() const;
    static std::optional<RunRecord> FromFile(std::string_view bytes);

    // A new run id: start time, machine, process and a random part, in characters any file system takes.
    static std::string NewId(std::int64_t start);

    // Whether the run sorts before `other`: by start time, then by id.
    bool Before(const RunRecord& other) const { return start != other.start ? start < other.start : id < other.id; }
};
