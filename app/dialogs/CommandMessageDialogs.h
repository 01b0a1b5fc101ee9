// The message dialogs the built-in commands show (an alert, a confirmation, a request for one
// line of text) on the application's own forms, through the dialog engine. Installed for the
// commands with the other dialogs they reach (dialogs/CommandDialogServices.h).
#pragma once

struct MessageDialogRequest;

// Opens the request's form as a modal dialog of its own variables ("mess0" the message, "Ent0"
// the default text when there is one), its non-empty titles given to "bOK" and "bCancel" (the
// form engine widens them to fit), and runs it until it ends or the running process is aborted:
// an abort cancels. The port current before is current again after. Whether it was accepted; a
// form missing from the resources shows nothing and answers cancelled. With a default text,
// *entered (256 bytes) receives the text of "Ent0" at the end.
bool RunCommandMessageDialog(const MessageDialogRequest& request, unsigned char* entered);
