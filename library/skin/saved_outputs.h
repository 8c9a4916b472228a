// Saved outputs, shared by skin saves and rebar layout files.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tavlin {

// The files of one save, each written under a temporary name in its target's
// folder, moved into place together at the end.
class SavedOutputs {
public:
    ~SavedOutputs() { discard(); }

    // A new empty temporary file in the folder ("" for the current directory).
    std::wstring newTemporary(const std::wstring& folder)
    {
        wchar_t name[MAX_PATH + 1] = {};
        if (!GetTempFileNameW(folder.empty() ? L"." : folder.c_str(), L"skn", 0, name))
            return std::wstring();
        temporaries.push_back(name);
        return name;
    }
    void placeAt(const std::wstring& temporary, const std::wstring& target) { moves.push_back({temporary, target}); }
    void forget(const std::wstring& temporary)
    {
        DeleteFileW(temporary.c_str());
        temporaries.erase(std::remove(temporaries.begin(), temporaries.end(), temporary), temporaries.end());
        moves.erase(std::remove_if(moves.begin(), moves.end(), [&](const auto& move) { return move.first == temporary; }),
                    moves.end());
    }
    // Moves every temporary onto its target, in the order placed (the
    // document last); false at the first move that fails.
    bool commit()
    {
        for (const auto& [temporary, target] : moves) {
            if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
                return false;
            temporaries.erase(std::remove(temporaries.begin(), temporaries.end(), temporary), temporaries.end());
        }
        moves.clear();
        return true;
    }
    void discard()
    {
        for (const std::wstring& temporary : temporaries)
            DeleteFileW(temporary.c_str());
        temporaries.clear();
        moves.clear();
    }

private:
    std::vector<std::wstring> temporaries;
    std::vector<std::pair<std::wstring, std::wstring>> moves;
};

}  // namespace tavlin
