// Where images/ and sound/ are read from.
#pragma once

#include <string>
#include <vector>

// True when `folder` ("" for the current one) holds both images/ and sound/.
bool IsDataFolder(const std::string& folder);

// The first of `candidates` that is a data folder; "" (the current folder,
// whose missing files then fail with their own names) when none is.
std::string ChooseDataFolder(const std::vector<std::string>& candidates);

// The places a game looks, in order: the current folder, the folder of the
// executable, then the installed data folder relative to it.
std::vector<std::string> DataFolderCandidates();
