#include "ScenarioSet.h"

void TDworpScenarioSet::Generate(bool showProgress)
{
    Calls.push_back(std::string("Generate ") + (showProgress ? "1" : "0"));
}
