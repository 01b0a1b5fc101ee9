// A plug-in whose routines answer what their blocks held and change the blocks, so that a test
// sees both directions of every block type: each routine reads its parameter, puts a value made
// from it into the result and writes a changed value back into the block (see the description
// in TestRoutinePlugin.r for the routine numbers and types).
#include <KzPluginAPI.h>

#include <cstdint>
#include <cstring>

namespace {

template <typename T> T Get(void* block) {
    T value;
    std::memcpy(&value, block, sizeof value);
    return value;
}

template <typename T> void Put(void* block, T value) {
    std::memcpy(block, &value, sizeof value);
}

int32_t FirstByte(PA_Handle h) {
    return h && *h ? static_cast<uint8_t>(**h) : -1;
}

// An extended real's sign is the top bit of its first byte.
void FlipExtendedSign(uint8_t* x80) {
    x80[0] ^= 0x80;
}

// Routine 14: a variable in the plug-in's layout, its reals extended.
void ChangePluginVariable(PA_Variable* v) {
    switch (v->fType) {
    case 1:
        FlipExtendedSign(reinterpret_cast<uint8_t*>(&v->uValue));
        break;
    case 9:
        v->uValue.fLongint += 1;
        break;
    case 14:
        if (v->uValue.fArray.fData && *v->uValue.fArray.fData)
            for (int32_t i = 0; i <= v->uValue.fArray.fNbElements; ++i)
                FlipExtendedSign(reinterpret_cast<uint8_t*>(*v->uValue.fArray.fData) + 10 * i);
        break;
    case 2:
        if (v->uValue.fText.fHandle && v->uValue.fText.fSize > 0) **v->uValue.fText.fHandle = 'Z';
        break;
    default:
        break;
    }
}

// Routine 15: a variable in the host's layout.
void ChangeHostVariable(PA_Variable* v) {
    if (v->fType == 1)
        v->uValue.fReal = -v->uValue.fReal;
    else if (v->fType == 9)
        v->uValue.fLongint += 1;
}

// One row of a two-dimensional array changed in place, element by element as its kind says:
// reals negated (extended reals in the plug-in's layout, doubles in the host's), numbers and
// days one up, texts, strings and pictures starting with Z, pointers to element 7, booleans
// flipped.
void ChangeRow(PA_ArrayVariable& row, bool extended) {
    uint8_t* e = row.fArray.fData && *row.fArray.fData
                     ? reinterpret_cast<uint8_t*>(*row.fArray.fData)
                     : nullptr;
    if (!e) return;
    for (int32_t i = 0; i <= row.fArray.fNbElements; ++i) {
        switch (row.fType) {
        case 14:
            if (extended)
                FlipExtendedSign(e + 10 * i);
            else
                Put<double>(e + 8 * i, -Get<double>(e + 8 * i));
            break;
        case 15:
            Put<int16_t>(e + 2 * i, int16_t(Get<int16_t>(e + 2 * i) + 1));
            break;
        case 16:
            Put<int32_t>(e + 4 * i, Get<int32_t>(e + 4 * i) + 1);
            break;
        case 17:
            Put<int16_t>(e + 6 * i, int16_t(Get<int16_t>(e + 6 * i) + 1));
            break;
        case 18: {
            const PA_Text t = Get<PA_Text>(e + sizeof(PA_Text) * i);
            if (t.fHandle && *t.fHandle && t.fSize > 0) **t.fHandle = 'Z';
            break;
        }
        case 19: {
            const PA_Handle h = Get<PA_Handle>(e + sizeof(PA_Handle) * i);
            if (h && *h) **h = 'Z';
            break;
        }
        case 20: {
            PointerBlock b = Get<PointerBlock>(e + sizeof(PointerBlock) * i);
            b.uValue.fVariable.fIndice = 7;
            Put<PointerBlock>(e + sizeof(PointerBlock) * i, b);
            break;
        }
        case 21: {
            const int16_t width = Get<int16_t>(e);
            uint8_t* s = e + 2 + width * i;
            if (s[0] > 0) s[1] = 'Z';
            break;
        }
        case 22:
            e[i / 8] ^= uint8_t(1 << (i % 8));
            break;
        default:
            break;
        }
    }
}

// Routines 24 and 25: a two-dimensional array, its rows in the plug-in's layout or the host's.
void ChangeGrid(PA_Variable* v, bool extended) {
    if (v->fType != 13 || !v->uValue.fArray.fData || !*v->uValue.fArray.fData) return;
    auto* rows = reinterpret_cast<uint8_t*>(*v->uValue.fArray.fData);
    for (int32_t r = 0; r <= v->uValue.fArray.fNbElements; ++r) {
        PA_ArrayVariable row = Get<PA_ArrayVariable>(rows + sizeof row * r);
        ChangeRow(row, extended);
    }
}

// Routines 1 to 13: one parameter of a block type each.
void RunBlockRoutine(int32_t routine, void** p, intptr_t* result) {
    switch (routine) {
    case 1: {
        const int16_t v = Get<int16_t>(p[0]);
        *result = v;
        Put<int16_t>(p[0], int16_t(v + 1));
        break;
    }
    case 2: {
        const int32_t v = Get<int32_t>(p[0]);
        *result = v;
        Put<int32_t>(p[0], v + 1);
        break;
    }
    case 3: {
        const double v = Get<double>(p[0]);
        Put<double>(reinterpret_cast<void*>(*result), v);
        Put<double>(p[0], v * 2);
        break;
    }
    case 4: {
        auto* s = static_cast<uint8_t*>(p[0]);
        *result = s[0];
        std::memcpy(s, "\x04pong", 5);
        break;
    }
    case 5: {
        // The text moves to the result with a length past its handle; the block keeps none.
        auto* t = static_cast<PA_Text*>(p[0]);
        auto* r = reinterpret_cast<PA_Text*>(*result);
        if (t->fHandle && t->fSize > 0) **t->fHandle = 'Z';
        r->fHandle = t->fHandle;
        r->fSize = 30000;
        t->fHandle = nullptr;
        t->fSize = 0;
        break;
    }
    case 6: {
        PA_Date d = Get<PA_Date>(p[0]);
        PA_Date r = d;
        r.fDay += 1;
        Put<PA_Date>(reinterpret_cast<void*>(*result), r);
        d.fYear += 1;
        Put<PA_Date>(p[0], d);
        break;
    }
    case 7:
    case 12:
        *result = FirstByte(Get<PA_Handle>(p[0]));
        break;
    case 8: {
        auto* b = static_cast<PointerBlock*>(p[0]);
        *result = b->fClass * 100 + b->uValue.fVariable.fName[0];
        if (b->fClass == 1) b->uValue.fVariable.fIndice = 7;
        break;
    }
    case 9: {
        const int64_t v = Get<int64_t>(p[0]);
        Put<int64_t>(reinterpret_cast<void*>(*result), v * 2);
        Put<int64_t>(p[0], v + 1);
        break;
    }
    case 10:
        std::memcpy(reinterpret_cast<void*>(*result), p[0], 10);
        FlipExtendedSign(static_cast<uint8_t*>(p[0]));
        break;
    case 11: {
        const double v = Get<double>(p[0]);
        Put<double>(reinterpret_cast<void*>(*result), v * 2);
        Put<double>(p[0], v + 1);
        break;
    }
    case 13: {
        const int32_t v = Get<int32_t>(p[0]);
        *result = v + 1;
        Put<int32_t>(p[0], v * 2);
        break;
    }
    default:
        break;
    }
}

// Routines 14 to 25: the variables, the lists, the refused type, the handles handed back and
// the two-dimensional arrays.
void RunOtherRoutine(int32_t routine, void** p, intptr_t* result) {
    switch (routine) {
    case 14:
        ChangePluginVariable(static_cast<PA_Variable*>(p[0]));
        break;
    case 15:
        ChangeHostVariable(static_cast<PA_Variable*>(p[0]));
        break;
    case 16: {
        Put<int32_t>(p[0], 99);
        auto* v = static_cast<PA_Variable*>(p[1]);
        if (v->fType == 1 || v->fType == 9 || v->fType == 5) {
            v->fType = 9;
            v->uValue.fLongint = 5;
        }
        break;
    }
    case 17:
        *result =
            Get<int32_t>(p[0]) + 10 * static_cast<uint8_t*>(p[1])[0] + 100 * Get<int32_t>(p[2]);
        break;
    case 18:
        *result = 12345;
        break;
    case 19:
    case 20: {
        // A block address inside the host's memory, handed back as if it were a handle.
        auto* t = static_cast<PA_Text*>(p[0]);
        const auto forged = reinterpret_cast<PA_Handle>(t->fHandle ? *t->fHandle : nullptr);
        if (routine == 19) {
            *result = reinterpret_cast<intptr_t>(forged);
        } else {
            auto* r = reinterpret_cast<PA_Text*>(*result);
            r->fSize = 100;
            r->fHandle = forged;
        }
        break;
    }
    case 21:
        *result = -2;
        break;
    case 22:
        *result = Get<int16_t>(p[0]);
        break;
    case 23: {
        // The text's handle in the result and still in the block.
        auto* t = static_cast<PA_Text*>(p[0]);
        auto* r = reinterpret_cast<PA_Text*>(*result);
        *r = *t;
        break;
    }
    case 24:
    case 25:
        ChangeGrid(static_cast<PA_Variable*>(p[0]), routine == 24);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) void KazenPack(int32_t selector, void* argument,
                                                                 intptr_t* data, intptr_t* result) {
    if (selector == -1) {
        auto* bytes = static_cast<uint8_t*>(argument);
        const int32_t level = kPA_APILevel;
        std::memcpy(bytes + 12 + sizeof(void*), &level, sizeof level);
        return;
    }
    if (selector < 1 || !result) return;
    // The data slot counts the routine calls.
    if (data) ++*data;
    if (selector <= 13)
        RunBlockRoutine(selector, static_cast<void**>(argument), result);
    else
        RunOtherRoutine(selector, static_cast<void**>(argument), result);
}
