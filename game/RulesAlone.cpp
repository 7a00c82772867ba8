// Built only to show that the rules library links on its own (CMakeLists.txt).
#include "Dworpatron_Global.h"

int main()
{
    TDworpatron game(nullptr);
    return game.Headless() ? 0 : 1;
}
