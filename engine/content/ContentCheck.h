#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

// A check of game rules over content (level records, say), run by `drumlin --check-content` after every
// file has loaded; it throws ContentError for the first broken rule.
void RegisterContentChecker(std::string name, std::function<void()> check);

// Loads every scene, template and resource and resolves every reference, then runs the checkers.
// Answers the errors found (one line each: file, JSON pointer, what was expected); empty when all is well.
std::vector<std::string> CheckAllContent();

}  // namespace engine
