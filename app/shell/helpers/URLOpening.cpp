#include "shell/helpers/URLOpening.h"

#include <kzmac/InternetConfig.h>

#include <cstring>

OSStatus OpenURLText(const char* url) {
    if (!url) return paramErr;
    const long length = static_cast<long>(std::strlen(url));
    for (long i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c < 0x20 || c == 0x7F) return icNoURLErr;
    }
    ICInstance opener = nullptr;
    OSStatus err = ICStart(&opener, kURLOpenerSignature);
    if (err != noErr) return err;
    long start = 0;
    long end = length;
    err = ICLaunchURL(opener, nullptr, url, length, &start, &end);
    ICStop(opener);
    return err;
}
