// The memory manager through which the application allocates relocatable blocks (handles)
// and fixed blocks (pointers).
#pragma once

#include <kzmac/MacMemory.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

// Toolbox result code of a failed allocation when the platform gives no code of its own.
constexpr int32_t kErrMemory = 100;
// Lock bit of a handle's state byte.
constexpr uint8_t kHandleStateLocked = static_cast<uint8_t>(kHandleLockedMask);

class VMemoryMgr {
public:
    VMemoryMgr() = default;
    virtual ~VMemoryMgr() = default;
    VMemoryMgr(const VMemoryMgr&) = delete;
    VMemoryMgr& operator=(const VMemoryMgr&) = delete;

    virtual Handle NewEmptyHandle();
    virtual Handle NewHandleFromData(const void* data, int32_t length) = 0;
    virtual Handle DuplicateHandle(Handle h) = 0;
    // hint: reserved, callers pass 0.
    virtual Handle NewHandle(int32_t size, int32_t hint) = 0;
    virtual int32_t ReservedAnswerZero();
    virtual Handle NewHandleClear(int32_t size, int32_t hint) = 0;
    virtual void DisposeHandle(Handle h) = 0;
    virtual char* LockHandle(Handle h) = 0;
    virtual void UnlockHandle(Handle h) = 0;
    virtual int32_t GetHandleSize(Handle h) = 0;
    // True exactly when the block's size afterwards equals the asked size.
    virtual bool SetHandleSize(Handle h, int32_t size) = 0;
    // As SetHandleSize, zero-filling the bytes added by a growth.
    virtual bool SetHandleSizeClear(Handle h, int32_t size);
    virtual bool IsHandleLocked(Handle h) = 0;
    virtual Handle UnlockHandleReturn(Handle h, int32_t flag) = 0;
    virtual Handle AdoptSystemHandle(Handle h, int32_t flag) = 0;
    virtual char* NewPtrFromHandle(Handle h) = 0;
    virtual char* NewPtr(int32_t size) = 0;
    virtual char* NewPtrClear(int32_t size) = 0;
    virtual void DisposePtr(void* p) = 0;
    virtual int32_t FreeMem() = 0;
    virtual Handle CloneHandle(Handle h);
    virtual void ReleaseHandle(Handle h);
    virtual bool IsValid(const void* handleOrPointer);

    // Overlap-safe copy.
    static void MoveBlock(const void* source, void* destination, int32_t length);
    void Fill(void* destination, int32_t length, uint8_t byte);

    // Nonzero after a failed allocation: callers pass it on as their result.
    int32_t GetLastError() const { return fLastError; }

protected:
    int32_t fLastError = 0;
};

class VMemoryMgr_Mac : public VMemoryMgr {
public:
    Handle NewHandleFromData(const void* data, int32_t length) override;
    Handle DuplicateHandle(Handle h) override;
    Handle NewHandle(int32_t size, int32_t hint) override;
    Handle NewHandleClear(int32_t size, int32_t hint) override;
    void DisposeHandle(Handle h) override;
    char* LockHandle(Handle h) override;
    void UnlockHandle(Handle h) override;
    int32_t GetHandleSize(Handle h) override;
    bool SetHandleSize(Handle h, int32_t size) override;
    bool IsHandleLocked(Handle h) override;
    Handle UnlockHandleReturn(Handle h, int32_t flag) override;
    Handle AdoptSystemHandle(Handle h, int32_t flag) override;
    char* NewPtrFromHandle(Handle h) override;
    char* NewPtr(int32_t size) override;
    char* NewPtrClear(int32_t size) override;
    void DisposePtr(void* p) override;
    int32_t FreeMem() override;

private:
    // Records the outcome of an allocation: 0, or the platform's error (kErrMemory without one).
    void NoteResult(bool ok);
};

extern VMemoryMgr* gMemoryMgr;
