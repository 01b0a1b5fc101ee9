/*
 * Finishes a Navigation Services save: the reply copied at construction serves CompleteSave and is
 * disposed of with the object.
 */
#include "toolbox/system/VNavTranslator.h"

#include <cstring>

VNavTranslator::VNavTranslator(const NavReplyRecord& reply, int32_t mode) : fMode(mode) {
    std::memcpy(&fReply, &reply, sizeof fReply);
}

VNavTranslator::~VNavTranslator() {
    NavDisposeReply(&fReply);
}

bool VNavTranslator::CompleteSave() {
    return NavCompleteSave(&fReply, fMode != 0 ? kNavTranslateCopy : kNavTranslateInPlace) == noErr;
}
