// The layer check: no file under src/ includes a header of a higher layer.
//
//   zv_include_check ARCHITECTURE.md SRC_DIR
//
// The order is the architecture's own sentence "Layers, low to high: `a` <
// `b` < ...": a name outside parentheses ranks where it stands, a name in
// parentheses after "with" shares its neighbour's rank (`media` (with
// `media/cdg`)); a file belongs to the longest ranked folder its path starts
// with. Windows (any ui/ folder) sit above all engine code, and nothing in
// src/ includes the wiring (app/). Upward includes not removed yet are the
// rows of the architecture's "Upward includes" table (file, header); an
// upward include missing from the table fails, and so does a row the code no
// longer has, so the table stays true. Exit status 0 when all is well, 1 on
// any finding, 2 when the inputs cannot be read.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Layers {
    std::map<std::string, int> rank;  // folder below src/ -> rank (0 lowest)
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names in backticks of a piece of text.
std::vector<std::string> Backticked(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0;;) {
        const std::size_t a = text.find('`', at);
        if (a == std::string::npos) break;
        const std::size_t b = text.find('`', a + 1);
        if (b == std::string::npos) break;
        out.push_back(text.substr(a + 1, b - a - 1));
        at = b + 1;
    }
    return out;
}

std::optional<Layers> ParseLayers(const std::string& doc, std::string& error) {
    const std::string lead = "Layers, low to high:";
    const std::size_t start = doc.find(lead);
    if (start == std::string::npos) {
        error = "no \"" + lead + "\" sentence";
        return std::nullopt;
    }
    // The chain runs to the first full stop outside parentheses.
    std::vector<std::pair<std::string, std::string>> segments(1);  // (outside, inside parentheses)
    int depth = 0;
    for (std::size_t i = start + lead.size(); i < doc.size(); ++i) {
        const char c = doc[i];
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (depth == 0 && c == '.' && (i + 1 == doc.size() || doc[i + 1] == ' ' || doc[i + 1] == '\n')) break;
        if (depth == 0 && c == '<') {
            segments.emplace_back();
            continue;
        }
        (depth > 0 || c == ')' ? segments.back().second : segments.back().first) += c;
    }
    Layers layers;
    int rank = 0;
    for (const auto& [outside, inside] : segments) {
        std::vector<std::string> names = Backticked(outside);
        if (names.empty()) {
            error = "a step of the layer chain names no folder: \"" + outside + "\"";
            return std::nullopt;
        }
        const std::size_t with = inside.find("with ");
        if (with != std::string::npos)
            for (const std::string& n : Backticked(inside.substr(with))) names.push_back(n);
        for (const std::string& n : names) {
            if (layers.rank.count(n)) {
                error = "`" + n + "` ranks twice in the layer chain";
                return std::nullopt;
            }
            layers.rank[n] = rank;
        }
        ++rank;
    }
    if (layers.rank.size() < 2) {
        error = "the layer chain names fewer than two folders";
        return std::nullopt;
    }
    return layers;
}

// The rows of the "Upward includes" table: (file, header), both below src/.
std::set<std::pair<std::string, std::string>> ParseAllowed(const std::string& doc) {
    std::set<std::pair<std::string, std::string>> rows;
    const std::size_t start = doc.find("\n## Upward includes");
    if (start == std::string::npos) return rows;
    std::istringstream in(doc.substr(start + 1));
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) break;
        if (line.rfind("|", 0) != 0) continue;
        std::vector<std::string> cells;
        std::stringstream cs(line.substr(1));
        for (std::string cell; std::getline(cs, cell, '|');) cells.push_back(cell);
        if (cells.size() < 2) continue;
        const std::vector<std::string> file = Backticked(cells[0]), header = Backticked(cells[1]);
        if (file.size() == 1 && header.size() == 1) rows.insert({file[0], header[0]});
    }
    return rows;
}

bool IsUi(const std::string& rel) { return ("/" + rel).find("/ui/") != std::string::npos; }

// The ranked folder a path below src/ belongs to ("" for none).
std::string FolderOf(const Layers& layers, const std::string& rel) {
    std::string best;
    for (const auto& [name, rank] : layers.rank)
        if ((rel.rfind(name + "/", 0) == 0) && name.size() > best.size()) best = name;
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zv_include_check ARCHITECTURE.md SRC_DIR\n";
        return 2;
    }
    const fs::path docPath = argv[1], src = argv[2];
    const std::string doc = ReadAll(docPath);
    std::string error;
    const std::optional<Layers> layers = ParseLayers(doc, error);
    if (!layers) {
        std::cerr << docPath.string() << ": " << error << "\n";
        return 2;
    }
    if (!fs::is_directory(src)) {
        std::cerr << src.string() << ": not a folder\n";
        return 2;
    }
    const auto allowed = ParseAllowed(doc);
    std::set<std::pair<std::string, std::string>> seenAllowed;
    std::vector<std::string> findings;

    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".c")) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());

    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::size_t checked = 0;
    for (const fs::path& p : files) {
        const std::string rel = p.lexically_relative(src).generic_string();
        const std::string from = FolderOf(*layers, rel);
        if (from.empty()) {
            findings.push_back(rel + ": its folder has no place in the layer chain");
            continue;
        }
        ++checked;
        std::ifstream in(p);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string inc = m[1];
            const std::string where = rel + ":" + std::to_string(n) + ": includes \"" + inc + "\"";
            if (inc.rfind("app/", 0) == 0) {
                findings.push_back(where + ", the wiring");
                continue;
            }
            const std::string to = FolderOf(*layers, inc);
            if (to.empty() || !fs::exists(src / inc)) continue;  // not one of ours (a generated or system header)
            std::string why;
            if (IsUi(inc) && !IsUi(rel)) {
                why = ", a window's header, from engine code";
            } else if (!IsUi(rel) && layers->rank.at(to) > layers->rank.at(from)) {
                why = ", of `" + to + "`, above `" + from + "`";
            }
            if (why.empty()) continue;
            if (allowed.count({rel, inc})) {
                seenAllowed.insert({rel, inc});
                continue;
            }
            findings.push_back(where + why);
        }
    }
    for (const auto& row : allowed)
        if (!seenAllowed.count(row))
            findings.push_back("the Upward includes table names `" + row.first + "` including `" + row.second +
                               "`, which it no longer does (remove the row)");

    for (const std::string& f : findings) std::cout << f << "\n";
    std::cout << checked << " files checked against " << layers->rank.size() << " ranked folders, "
              << findings.size() << " findings\n";
    return findings.empty() ? 0 : 1;
}
