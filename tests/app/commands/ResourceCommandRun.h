// A fixture for the resource commands run from method lines through the syntax table and the
// dispatcher, over the dialogs layer's file dialogs on a temporary tree: the file dialog's
// alerts recorded, resource files made and filled without the commands, forks read back.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <utility>
#include <vector>

#include "Bytes.h"
#include "CommandLineRun.h"
#include "OperatorCells.h"
#include "PascalStrings.h"
#include "RecordedFileDialogs.h"
#include "TempFolder.h"
#include "commands/CommandDialogs.h"
#include "commands/DocumentReferences.h"
#include "commands/ResourceFiles.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResources.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/AppState.h"

namespace kztest {

constexpr ResType Code(const char (&code)[5]) {
    return ResType(uint8_t(code[0])) << 24 | ResType(uint8_t(code[1])) << 16 |
           ResType(uint8_t(code[2])) << 8 | ResType(uint8_t(code[3]));
}

inline void Put32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}
inline void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// An empty resource fork as the layout gives it: the header (data at 256, the map right
// after it, no data, a 30-byte map), the reserved areas, then the map: the header's copy, the
// next-map handle and file reference (zeros), the attributes, the type list at 28 and the name
// list at 30, and a type count less one of -1.
inline Bytes EmptyFork() {
    Bytes fork;
    Put32(fork, 256);
    Put32(fork, 256);
    Put32(fork, 0);
    Put32(fork, 30);
    fork.resize(256, 0);
    const Bytes header(fork.begin(), fork.begin() + 16);
    fork.insert(fork.end(), header.begin(), header.end());
    Put32(fork, 0);
    Put16(fork, 0);
    Put16(fork, 0);
    Put16(fork, 28);
    Put16(fork, 30);
    Put16(fork, 0xFFFF);
    return fork;
}

// A fork of one resource without a name as the layout gives it: the header (data at 256, the
// map after the data's length word and bytes, a 50-byte map), the reserved areas, the data,
// then the map: the header's copy, zeros, the attributes, the type list at 28 and the name list
// at 50; one type of one resource whose reference list lies 10 bytes into the type list; the
// reference: the id, no name (0xFFFF), the attributes and data offset 0, a zero handle.
inline Bytes OneResourceFork(ResType type, int16_t id, const Bytes& data, uint8_t attributes = 0) {
    Bytes fork;
    const auto size = static_cast<uint32_t>(data.size());
    Put32(fork, 256);
    Put32(fork, 256 + 4 + size);
    Put32(fork, 4 + size);
    Put32(fork, 50);
    fork.resize(256, 0);
    Put32(fork, size);
    fork.insert(fork.end(), data.begin(), data.end());
    const Bytes header(fork.begin(), fork.begin() + 16);
    fork.insert(fork.end(), header.begin(), header.end());
    Put32(fork, 0);
    Put16(fork, 0);
    Put16(fork, 0);
    Put16(fork, 28);
    Put16(fork, 50);
    Put16(fork, 0);
    Put32(fork, type);
    Put16(fork, 0);
    Put16(fork, 10);
    Put16(fork, static_cast<uint16_t>(id));
    Put16(fork, 0xFFFF);
    fork.push_back(attributes);
    fork.push_back(0);
    Put16(fork, 0);
    Put32(fork, 0);
    return fork;
}

// A picture or BLOB cell of a new handle of the bytes.
inline ValueCell HandleCell(ValueKind kind, const Bytes& bytes) {
    ValueCell c{};
    c.fType = kind;
    c.uValue.fPicture.fHandle = NewHandleWith(bytes);
    c.uValue.fPicture.fSize = static_cast<int32_t>(bytes.size());
    return c;
}

class ResourceCommandTest : public CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        fBefore = SetCommandDialogs(&fDialogs);
        kzplat::SetUnscriptedRequestHandler([](const char*) {});
        for (const char* name : {"OK", "r", "aTypes", "aNames", "aIds", "aBack"})
            PutVariable(name, LongCell(0));
        fStartFile = CurResFile();
    }
    void TearDown() override {
        ForgetOpenedResFiles();
        CloseAllDocumentReferences();
        for (int16_t file : fOwnFiles)
            CloseResFile(file);
        AppState().databaseOpen = false;
        gStructureResFile = -1;
        UseResFile(fStartFile);
        kzplat::SetUnscriptedRequestHandler(nullptr);
        SetCommandDialogs(fBefore);
        CommandLineTest::TearDown();
    }
    std::string Posix(const std::string& name) const { return fTemp.Path(name); }
    std::string Colon(const std::string& name) const { return fTemp.Colon(name); }
    FSSpec Spec(const std::string& name) {
        FSSpec spec{};
        // A file not there yet gives its FSSpec with -43.
        const OSErr err = MakeFSSpecFromPath(Colon(name), &spec, false);
        EXPECT_TRUE(err == noErr || err == fnfErr) << name << " " << err;
        return spec;
    }
    // The reference a line answers (a time cell), the line's runtime error checked.
    int32_t Reference(const std::string& line) {
        const LineOutcome out = Run(line, UndefinedCell());
        EXPECT_EQ(0, out.error) << line;
        EXPECT_EQ(ValueKind::kTime, out.result.fType) << line;
        return out.result.uValue.fTime;
    }
    int32_t OK() {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, PStr("OK"), &cell);
        return ValueToLong(cell);
    }
    // Opens the file by the command, its path in vPath.
    int32_t OpenByCommand(const std::string& name) {
        PutVariable("vPath", TextCell(Colon(name)));
        return Reference("Open Resource File(vPath)");
    }
    // A resource file made and filled without the commands, left open for the test.
    int16_t MakeFile(const std::string& name, const std::vector<std::pair<ResType, int16_t>>& res) {
        FSSpec spec = Spec(name);
        FSpCreateResFile(&spec, Code("KzTs"), Code("rsrc"), 0);
        EXPECT_EQ(noErr, ResError()) << name;
        const int16_t file = FSpOpenResFile(&spec, fsRdWrPerm);
        EXPECT_NE(-1, file) << name;
        for (const auto& [type, id] : res) {
            Handle h = NewHandle(1);
            **h = static_cast<char>(id);
            AddResource(h, type, id, PStr(name.c_str()));
            EXPECT_EQ(noErr, ResError()) << name;
            WriteResource(h);
        }
        UpdateResFile(file);
        fOwnFiles.push_back(file);
        return file;
    }
    Bytes ResourceFork(const std::string& name) {
        FSSpec spec = Spec(name);
        int16_t fork = 0;
        EXPECT_EQ(noErr, FSpOpenRF(&spec, fsRdPerm, &fork));
        int32_t size = 0;
        EXPECT_EQ(noErr, GetEOF(fork, &size));
        Bytes bytes(static_cast<size_t>(size));
        int32_t count = size;
        if (size > 0) {
            EXPECT_EQ(noErr, FSRead(fork, &count, bytes.data()));
        }
        FSClose(fork);
        return bytes;
    }
    ValueCell Variable(const char* name) {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
        return cell;
    }
    // The bytes of a picture or BLOB variable; empty when it holds no handle or another kind.
    Bytes HandleOf(const char* name, ValueKind kind) {
        const ValueCell cell = Variable(name);
        if (cell.fType != kind || !cell.uValue.fPicture.fHandle) return {};
        return HandleBytes(cell.uValue.fPicture.fHandle);
    }
    // A new resource file made by the command and left open; its reference in r.
    int32_t CreateByCommand(const std::string& name) {
        PutVariable("vPath", TextCell(Colon(name)));
        const int32_t file = Reference("Create Resource File(vPath)");
        PutVariable("r", LongCell(file));
        return file;
    }
    // The elements of a text array variable.
    std::vector<std::string> TextArray(const char* name) {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
        std::vector<std::string> items;
        if (cell.fType != ValueKind::kArrayText) return items;
        for (int32_t i = 1; i <= GetArraySize(cell); ++i) {
            uint8_t text[256] = {0};
            GetTextArrayElement(cell, i, text, 255);
            items.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
        }
        return items;
    }

    TempFolder fTemp{"kzresfiles"};
    RecordedFileDialogs fDialogs;
    ICommandDialogs* fBefore = nullptr;
    int16_t fStartFile = -1;
    std::vector<int16_t> fOwnFiles;
};

} // namespace kztest
