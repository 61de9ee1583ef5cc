#pragma once
// Records what an old-database import writes, and fails on request.

#include "database/legacy_import.h"

#include <string>
#include <vector>

namespace zv::test {

class RecordingLegacySink : public database::LegacyImportSink {
public:
    std::vector<database::LegacySong> songs;
    std::vector<database::NamedRow> inserted;
    std::vector<database::NamedRow> locators;
    // The write with this 0-based number (over all three kinds) fails.
    int failAt = -1;

    bool addSong(const database::LegacySong& song, std::string* error) override {
        if (fails(error)) return false;
        songs.push_back(song);
        return true;
    }
    bool insertSong(const database::NamedRow& row, std::string* error) override {
        if (fails(error)) return false;
        inserted.push_back(row);
        return true;
    }
    bool insertLocator(const database::NamedRow& row, std::string* error) override {
        if (fails(error)) return false;
        locators.push_back(row);
        return true;
    }

private:
    bool fails(std::string* error) {
        if (writes_++ == failAt) {
            if (error) *error = "disk I/O error";
            return true;
        }
        return false;
    }
    int writes_ = 0;
};

}  // namespace zv::test
