// The application's resource file in a test's resource chain, as it is in the application's:
// the texts that the language reads while it runs (time words, boolean words, …) come from it.
#pragma once

namespace kztest {

// Opens the application's resource file on top of the chain and makes it current for the
// object's life; the chain's previous current file is current again afterwards.
class ApplicationResourcesInChain {
public:
    ApplicationResourcesInChain();
    ~ApplicationResourcesInChain();
    ApplicationResourcesInChain(const ApplicationResourcesInChain&) = delete;
    ApplicationResourcesInChain& operator=(const ApplicationResourcesInChain&) = delete;

    short RefNum() const { return fFile; }

private:
    short fFile = -1;
    short fPrevious = 0;
};

} // namespace kztest
