#pragma once
// A file held open without sharing, as another program holds a file it uses: nobody can write,
// replace or delete it while this lives (the test counts as another process to setup.exe).

#include <gtest/gtest.h>

#include <filesystem>

#include "log/win32api.h"

class FILELOCK {
public:
    explicit FILELOCK(const std::filesystem::path& file)
        : handle(CreateFileA(file.string().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                             nullptr))
    {
        EXPECT_NE(handle, INVALID_HANDLE_VALUE) << file;
    }
    ~FILELOCK() { Release(); }
    FILELOCK(const FILELOCK&) = delete;
    FILELOCK& operator=(const FILELOCK&) = delete;
    void Release()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle;
};
