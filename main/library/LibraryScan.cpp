#include "LibraryState.h"

namespace tsh
{
// The installed-bundle scan is not built yet: nothing is reported as installed.
void LibraryState::scan()
{
}
} // namespace tsh
