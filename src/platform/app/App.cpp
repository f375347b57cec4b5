#include "platform/app/App.h"
namespace shoreline {
int RunApp(int, char**) { return 0; }
}
