// A launch of its own for the single-instance tests: claims the instance for a file in a folder and
// prints its role; the holder then answers raise requests ("raise requested" for each) until it is
// ended, a later launch asks the holder to raise its window and prints whether it was reached.
#include "platform/desktop/SingleInstance.h"

#include <unistd.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    tsh::SingleInstance instance ({argv[1]}, {argv[2]});
    using Role = tsh::SingleInstance::Role;
    switch (instance.role())
    {
        case Role::first:
        {
            auto requests = instance.serve ([] { std::cout << "raise requested" << std::endl; });
            std::cout << "first" << std::endl;
            for (;;)
                ::pause();
        }
        case Role::later:
            std::cout << "later" << std::endl;
            std::cout << (instance.askToRaise() ? "raised" : "unreachable") << std::endl;
            return 0;
        case Role::unguarded:
            std::cout << "unguarded: " << instance.problem() << std::endl;
            return 0;
    }
    return 2;
}
