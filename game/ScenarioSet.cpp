#include "ScenarioSet.h"

TDworpScenarioSet::~TDworpScenarioSet() = default;

void TDworpScenarioSet::LoadFromFile(const std::string& FileName) { ReadSettings(FileName); }

void TDworpScenarioSet::ReadSettings(const std::string&) {}

void TDworpScenarioSet::Generate(bool) {}
