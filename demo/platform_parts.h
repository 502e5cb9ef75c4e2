#pragma once

#include "accounts.h"
#include "catalogue.h"
#include "learning_state.h"
#include "push_relay.h"
#include "request_log.h"
#include "switches.h"

#include <string>

namespace merdiva::demo {

// What the request handlers of both sites share.
struct PlatformParts
{
    std::string apiKey;
    std::string webOrigin;
    Accounts &accounts;
    Catalogue &catalogue;
    LearningState &learning;
    Switches &switches;
    PushRelay &push;
    RequestLog &log;
};

} // namespace merdiva::demo
