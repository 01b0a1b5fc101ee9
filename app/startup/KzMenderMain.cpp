// The program entry of KzMender.
#include "startup/Application.h"
#include "startup/DatabaseOpening.h"

int main(int argc, char** argv) {
    // The database layers serve the shell's open of a structure.
    InstallDatabaseOpening();
    return RunApplication(argc, argv);
}
