/*
 * Ranks command names by how far the typed word lies from them. EditDistance fills a table of
 * prefix distances, and SuggestCommands keeps the names at distance 2 or less, a beginning of a
 * name counting as 0.
 */
#include "command_suggestion.h"

#include <algorithm>
#include <utility>

namespace torin_log_tool {

namespace {

// Edits from `a` to `b`, a swap of two neighbouring letters counting as one.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t replace = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, replace});
            // "cuont" against "count": at i = j = 3 the letters cross, so the cost is d[1][1] + 1
            // = 1 instead of two replacements.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

std::vector<std::string> SuggestCommands(const std::string& typed,
                                         const std::vector<std::string>& commands) {
    std::vector<std::pair<size_t, std::string>> near;
    for (const std::string& command : commands) {
        // "co" is three edits from "count" and would be dropped without this case. An empty word
        // begins every name, hence the test.
        const size_t distance =
            !typed.empty() && command.rfind(typed, 0) == 0 ? 0 : EditDistance(typed, command);
        if (distance <= 2) near.emplace_back(distance, command);
    }
    // Stable, so equally near names keep the order of `commands`.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (const auto& [distance, command] : near) names.push_back(command);
    return names;
}

}  // namespace torin_log_tool
