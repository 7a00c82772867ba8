#include "Menu.h"

TDworpMenu* Menu = nullptr;

void TDworpMenu::HandleKey(uint16_t key) { Calls.push_back("HandleKey " + std::to_string(key)); }

void TDworpMenu::ShowScenarioScreen(bool loading)
{
    Calls.push_back(std::string("ShowScenarioScreen ") + (loading ? "1" : "0"));
}
