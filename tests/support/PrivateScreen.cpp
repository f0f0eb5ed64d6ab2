#include "PrivateScreen.h"

#include <stdexcept>
#include <vector>

namespace tsh::test
{
PrivateScreen::PrivateScreen()
{
    // Xvfb prints its display's number once it accepts connections. Never reset, as a desktop's
    // server never is: a reset when the last client goes refuses the next one for a moment.
    server.emplace ("/usr/bin/Xvfb",
                    std::vector<std::string>{"-displayfd", "1", "-noreset", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    auto number = server->nextLine (std::chrono::seconds (30));
    if (! number || number->empty())
        throw std::runtime_error ("Xvfb printed no display number");
    name = ":" + *number;
    named.emplace ("DISPLAY", name);
}
} // namespace tsh::test
