#pragma once
// The database window's controls as the view settings see them: records
// every call in order and keeps what was set, so a test reads the grid's
// widths, colours and fonts back. Named controls can be made to refuse.

#include "database/view_options.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zv::test {

class RecordingDbViewTargets : public IDbViewTargets {
public:
    RecordingDbViewTargets() {
        for (int c = 0; c < kDbGridColumnCount; ++c) {
            widths[static_cast<size_t>(c)] = TwipsToPixels(kDbDefaultColumnWidths[static_cast<size_t>(c)]);
            headers[static_cast<size_t>(c)] = kDbGridHeaders[static_cast<size_t>(c)];
        }
    }

    std::vector<std::string> log;
    // Controls that throw when set: "DataGrid" for the grid, or a control name.
    std::set<std::string> refusing;

    int columnCount = 16;
    std::array<int, kDbGridColumnCount> widths{};  // pixels
    std::array<std::string, kDbGridColumnCount> headers;
    ViewColor gridBack{255, 255, 255}, gridFore{};
    FontChoice gridFont = [] {
        FontChoice f;
        f.name = "Calibri";
        f.size = 8;
        return f;
    }();
    struct Look {
        ViewColor back, fore;
        std::optional<FontChoice> font;
    };
    std::map<std::string, Look> controls;
    std::string dbNameLabel;

    void SetGridColumnCount(int count) override {
        Refuse("DataGrid");
        log.push_back("Cols=" + std::to_string(count));
        columnCount = count;
    }
    void SetGridColumnWidth(int column, int pixels) override {
        Refuse("DataGrid");
        log.push_back("ColWidth(" + std::to_string(column) + ")=" + std::to_string(pixels));
        widths.at(static_cast<size_t>(column)) = pixels;
    }
    int GridColumnWidth(int column) const override { return widths.at(static_cast<size_t>(column)); }
    std::string GridHeaderText(int column) const override { return headers.at(static_cast<size_t>(column)); }
    void SetGridColors(const ViewColor& back, const ViewColor& fore) override {
        Refuse("DataGrid");
        log.push_back("GridColors");
        gridBack = back;
        gridFore = fore;
    }
    void SetGridFont(const FontChoice& font) override {
        Refuse("DataGrid");
        log.push_back("GridFont");
        gridFont = font;
    }
    FontChoice GridFont() const override { return gridFont; }
    void SetControlColors(const std::string& control, const ViewColor& back, const ViewColor& fore) override {
        Refuse(control);
        log.push_back(control + ".Colors");
        controls[control].back = back;
        controls[control].fore = fore;
    }
    void SetControlFont(const std::string& control, const FontChoice& font) override {
        Refuse(control);
        log.push_back(control + ".Font");
        controls[control].font = font;
    }
    void SetDbNameLabel(const std::string& text) override {
        Refuse("LabelDBName");
        log.push_back("LabelDBName");
        dbNameLabel = text;
    }

    // Widths in twips, as the settings keep them.
    int WidthTwips(int column) const { return GridColumnWidth(column) * kDbTwipsPerPixel; }

private:
    void Refuse(const std::string& control) const {
        if (refusing.count(control)) throw std::runtime_error(control + " refused the setting");
    }
};

}  // namespace zv::test
