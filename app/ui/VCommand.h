// Commands: named actions with an identifier, an enabled state and a value, shown by the
// controls and menus attached to them. The members of a group behave like radio buttons.
#pragma once

#include <cstdint>

#include "toolbox/core/VChainList.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VUniString.h"

class VCommand;
class VString;
class VValue;

// The value of a group, and of its members, when the members disagree.
constexpr int32_t kCommandMixedValue = -97;
// A member's value while its group shows it chosen (1), mixed (2) or not chosen (0).
constexpr int32_t kMemberOn = 1;
constexpr int32_t kMemberMixed = 2;
constexpr int32_t kMemberOff = 0;

// What a command tells a control that shows it. A control attaches with AddControl and leaves
// with RemoveControl; a command that goes away first tells it with CommandGone.
class ICommandControl {
public:
    virtual ~ICommandControl() = default;
    virtual void SetCommandEnabled(bool enabled) = 0;
    // The control redraws when it is visible and enabled.
    virtual void CommandValueChanged(bool redraw) = 0;
    // The control's own reference to the command becomes null.
    virtual void CommandGone(VCommand* command) = 0;
};

// What a command tells a menu that shows it (AddMenuItem, RemoveMenuItem).
class ICommandMenu {
public:
    virtual ~ICommandMenu() = default;
    virtual void CommandChanged(VCommand* command) = 0;
    virtual void CommandGone(VCommand* command) = 0;
};

// Anything else that follows a command (AddObserver, RemoveObserver): told of every change
// the controls and menus hear, and of the command's end.
class ICommandObserver {
public:
    virtual ~ICommandObserver() = default;
    virtual void CommandChanged(VCommand* command) = 0;
    virtual void CommandGone(VCommand* command) = 0;
};

class VCommand : public VObject {
public:
    VCommand(int32_t id, const VString& name, bool isGroup);
    explicit VCommand(int32_t id);
    // Detaches every control, menu and observer still attached, then deletes the value and, unless
    // it is borrowed, the target.
    ~VCommand() override;
    VCommand(const VCommand&) = delete;
    VCommand& operator=(const VCommand&) = delete;

    int32_t GetId() const { return fId; }
    void GetName(VString& out) const;
    bool IsEnabled() const { return fEnabled != 0; }
    bool IsGroup() const { return fIsGroup != 0; }
    VValue* GetValue() const { return fValue; }
    VObject* GetTarget() const { return fTarget; }
    bool IsTargetBorrowed() const { return fTargetBorrowed != 0; }
    VCommand* GetGroup() const { return fGroup; }
    int32_t CountMembers() const { return fMembers.GetCount(); }
    // 1 … CountMembers, in the order they joined; null outside.
    VCommand* GetMember(int32_t position) const;

    // The value as a long; 0 without value.
    int32_t GetLong() const;
    // The value's formatted text; empty without value.
    void GetValueText(VString& out) const;

    void AddControl(ICommandControl* control);
    void RemoveControl(ICommandControl* control);
    int32_t CountControls() const { return fControls.GetCount(); }
    void AddMenuItem(ICommandMenu* menu);
    void RemoveMenuItem(ICommandMenu* menu);
    int32_t CountMenuItems() const { return fMenuItems.GetCount(); }
    // Each observer is listed once.
    void AddObserver(ICommandObserver* observer);
    void RemoveObserver(ICommandObserver* observer);
    int32_t CountObservers() const { return fObservers.GetCount(); }

    // Makes this command a member of group (null: of none), which lists it among its members;
    // only a group's members follow its value.
    void SetGroup(VCommand* group);

    // The previous target is deleted unless it was borrowed; nothing happens when the target
    // is the same.
    void SetTarget(VObject* target, bool borrowed);
    // Nothing when unchanged; else every control hears the state and the value's observers are
    // told.
    void SetEnabled(bool enabled, bool redraw);
    // Every control but except hears that the value changed; every menu and every observer
    // that the command did.
    void NotifyChanged(ICommandControl* except, bool redraw);
    // The new value is value itself (takeOwnership), a clone of it, or none (null). On a group
    // every member takes the state of the group's value; on a member a nonzero value chooses
    // it and turns the other members off.
    void SetValue(ICommandControl* except, VValue* value, bool takeOwnership, bool redraw);
    void SetLong(int32_t value, bool redraw);

private:
    // Sets the command's value to a long, replacing a missing value or one of another kind;
    // false when no long can be made.
    bool StoreLong(int32_t value);

    int32_t fId;
    VStr<255> fName;
    uint8_t fEnabled = 1;
    uint8_t fIsGroup = 0;
    uint8_t fTargetBorrowed = 0;
    VValue* fValue = nullptr;
    VObject* fTarget = nullptr;
    VChainListOf<ICommandControl*> fControls;
    VChainListOf<ICommandMenu*> fMenuItems;
    VChainListOf<ICommandObserver*> fObservers;
    VCommand* fGroup = nullptr;
    VChainListOf<VCommand*> fMembers;
};
