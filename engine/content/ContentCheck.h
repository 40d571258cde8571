#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

// A check of game rules over content (level records, say), run by `drumlin --check-content` after every
// file has loaded; it throws ContentError for the first broken rule.
void RegisterContentChecker(std::string name, std::function<void()> check);
// Takes a checker out again (tests that register their own).
void RemoveContentChecker(const std::string& name);

// Loads every scene, template and resource and resolves every reference, then runs the checkers.
// Answers the errors found (one line each: file, JSON pointer, what was expected); empty when all is well.
// Scenes and templates are built under one inactive scratch object in the active scene, so no hook of
// theirs runs, and destroyed again; the loaded scenes are left as they were.
std::vector<std::string> CheckAllContent();

// The two halves of CheckAllContent: every file and reference (plus refused registrations), and the
// registered checkers.
std::vector<std::string> CheckContentFiles();
std::vector<std::string> RunContentCheckers();

}  // namespace engine
