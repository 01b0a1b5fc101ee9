// The companion file of a structure file: a pseudo resource file of its own, named after the
// structure ("Base.KzB" has "Base.KzA"; a name without "." has "KzA"), in the same folder. It is
// never in the chain of open files, so chain searches never see it; calls by handle find it
// through the registry. Until the file exists and is open, every operation does nothing and
// answers its empty result; the write operations create the file first.
#pragma once

#include "dbfiles/PseudoResFile.h"

constexpr OSType kCompanionFileType = 0x42415341; // 'BASA'
// Appended to the structure's name cut back to its last ".".
constexpr char kCompanionSuffix[] = "KzA";

// The companion's name for a structure file's name (length-byte strings of at most 63
// characters).
void MakeCompanionName(const unsigned char* structureName, unsigned char* companionName);

class CPseudoCustResFile : public CPseudoResFile {
public:
    // A read-only companion (of a structure opened read-only) is opened for reading and never
    // made: a resource added to it stays refused.
    CPseudoCustResFile(const FSSpec& spec, OSType creator, bool readOnly = false);

    bool Open(bool openInUse) override;
    [[nodiscard]] bool AddResource(Handle data, ResType type, int16_t id, bool flag) override;
    [[nodiscard]] bool AddResourceFromHandle(Handle data, ResType type, int16_t id,
                                             uint32_t date) override;
    [[nodiscard]] bool AddResourceFromData(const void* data, int32_t length, ResType type,
                                           int16_t id, uint32_t date) override;
    bool GetResName(ResType type, int16_t id, unsigned char* name) override;
    bool SetResName(ResType type, int16_t id, const unsigned char* name) override;
    Handle GetResNamesOfType(ResType type) override;
    VWordArray* GetResIDsOfType(ResType type) override;
    VLongArray* GetTypes() override;
    int32_t GetResourceSize(ResType type, int16_t id) override;
    ResType GetIndType(int16_t index) override;
    Handle ReadResourceCopy(ResType type, int16_t id, uint32_t* date) override;
    Handle Get1Resource(ResType type, int16_t id, bool withHidden) override;
    bool VisitResource(ResType type, int16_t id, bool withHidden,
                       IPseudoResVisitor* visitor) override;
    Handle Get1IndResource(ResType type, int16_t index) override;
    int32_t CollectResources(ResType type, int32_t count, VPtrArray* handles, VWordArray* ids,
                             VPtrArray* names) override;
    bool RemoveResource(Handle data) override;
    bool RemoveResourceByID(ResType type, int16_t id, bool withHidden) override;
    bool DropResource(ResType type, int16_t id) override;
    bool IsFresh(Handle data) override;
    int16_t CountTypes() override;
    Handle GetResourceHandle(ResType type, int16_t id) override;
    bool GetResInfo(Handle data, int16_t* id, ResType* type) override;
    void LoadResource(Handle data) override;
    Handle ListResources() override;
    bool ChangedResource(Handle data, int16_t typeIndex, int16_t entryIndex) override;
    bool FindEntry(ResType type, int16_t id, int16_t* typeIndex, int16_t* entryIndex,
                   bool withHidden) override;
    [[nodiscard]] bool WriteChangedData() override;
    [[nodiscard]] bool Update() override;
    // A companion that was never opened is deleted without touching the disk.
    [[nodiscard]] OSErr Close(bool update) override;
    bool FindEntryByHandle(Handle data, int16_t* typeIndex, int16_t* entryIndex) override;
    bool SetEntryState(Handle data, int16_t state) override;
    bool LockResource(Handle data) override;
    bool UnlockResource(Handle data) override;
    bool MarkPurgeable(Handle data) override;
    bool ClearPurgeable(Handle data) override;
    bool DetachResource(Handle data) override;
    bool ScrambleResource(Handle data) override;
    uint16_t GetIndAttributes(ResType type, int16_t index, int16_t* id) override;
    uint32_t GetResDate(Handle data) override;
    uint32_t GetResDateByID(ResType type, int16_t id, bool withHidden) override;
    int16_t CountResources(ResType type, bool withHidden) override;
    int16_t UniqueID(ResType type) override;
    Handle FindDuplicateIDs(PseudoProgressProc progress, void* userData) override;
    bool CheckAllocation(PseudoProgressProc progress, void* userData) override;
    int16_t TypeIndex(ResType type) override;
    [[nodiscard]] bool WriteMap() override;

    // Operations of its own, after its base's last one.
    virtual bool IsScrambled(Handle data);
    // Creates the file when it is not open, out of the chain; false when that fails.
    virtual bool EnsureCreated();
    virtual bool IsOpen();

    OSType GetFileType() const { return fFileType; }
    OSType GetCreator() const { return fCreator; }

private:
    OSType fFileType = kCompanionFileType;
    OSType fCreator = 0;
};
