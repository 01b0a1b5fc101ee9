// Libraries of the system that the stand-in layer opens when it first needs them rather than at
// the program's start: the drawing's (pixels through cairo, outline glyphs through FreeType, PNG
// files through libpng). A program that draws nothing, such as a command-line tool that shows
// nothing, then neither loads them nor the libraries they stand on. Internal to the stand-in
// layer.
#pragma once

namespace kzplat::os {

// A system library opened by its soname (the loader's search, as at link time). The library
// stays loaded for the rest of the process: the functions bound from it are kept in tables that
// live as long.
class SharedLibrary {
public:
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool IsOpen() const { return fHandle != nullptr; }
    // Sets fn to the library's function of that name; false (fn null) when the library is not
    // open or has no such function.
    template <class Function> bool Bind(Function*& fn, const char* name) const {
        fn = reinterpret_cast<Function*>(Symbol(name));
        return fn != nullptr;
    }

private:
    void* Symbol(const char* name) const;

    void* fHandle = nullptr;
};

} // namespace kzplat::os
