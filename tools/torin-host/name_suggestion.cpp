#include "name_suggestion.h"

#include <algorithm>
#include <cctype>

namespace torin_host {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Insertions, deletions, substitutions and swaps of neighbours that turn `a`
// into `b`, letter case ignored.
size_t Distance(const std::string& a, const std::string& b) {
    const std::string x = Lower(a), y = Lower(b);
    std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
    for (size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= x.size(); ++i) {
        for (size_t j = 1; j <= y.size(); ++j) {
            const size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[x.size()][y.size()];
}

}  // namespace

std::string LikelyName(const std::string& written, const std::vector<std::string>& known) {
    // A third of the name may be mistyped, at least one and at most three
    // letters: "fid" for "sid" is a guess, "description" for "format" none.
    const size_t allowed = std::clamp<size_t>(written.size() / 3, 1, 3);
    std::string best;
    size_t best_distance = allowed + 1;
    for (const std::string& name : known) {
        const size_t distance = Distance(written, name);
        if (distance < best_distance) {
            best = name;
            best_distance = distance;
        }
    }
    return best;
}

std::string UnknownNameText(const char* what, const std::string& written,
                            const std::vector<std::string>& known) {
    std::string text = std::string("unknown ") + what + " \"" + written + "\"";
    const std::string meant = LikelyName(written, known);
    if (!meant.empty()) text += "; did you mean \"" + meant + "\"?";
    return text + " (the service does not read it)";
}

}  // namespace torin_host
