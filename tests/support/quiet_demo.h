#pragma once

#include "demo_platform.h"
#include "support/backend_fixture.h"

#include <string>

namespace merdiva::test {

// The demo platform's options as the client's tests run it in-process: the
// backend fixture's API key, and its console silent (it is the platform's,
// not the program's).
inline demo::DemoOptions quietDemoOptions()
{
    demo::DemoOptions options;
    options.apiKey = BackendFixture::kApiKey.toStdString();
    options.log = [](const std::string &) {};
    return options;
}

} // namespace merdiva::test
