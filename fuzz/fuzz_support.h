#pragma once
// What every fuzz target shares: the game's types registered, the log kept quiet, and a
// content folder of its own that mirrors the real one and takes prefab files written per input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Once per process: registers the game, points the content root at a temporary folder whose
// members lead to the real content, except prefabs/fuzz/, which holds what the input writes.
void SetUp();

// The temporary content folder.
const std::filesystem::path& ContentRoot();

// Splits an input into the parts between "\n----\n" lines (the first is the scene).
std::vector<std::string_view> Parts(const uint8_t* data, size_t size);

// Writes prefabs/fuzz/p1.json, p2.json, ... from `parts` (the rest are removed).
void WritePrefabs(const std::vector<std::string_view>& parts);

}  // namespace fuzz
