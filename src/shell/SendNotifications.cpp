/*
 * Creates the one notifier on first use, for posters and listeners alike.
 */
#include "shell/SendNotifications.h"

namespace zarvo {

SendNotifications &SendNotifications::shared()
{
    static SendNotifications instance;
    return instance;
}

} // namespace zarvo
