// The program entry of KzMender.
#include "startup/Application.h"

int main(int argc, char** argv) {
    return RunKzMender(argc, argv);
}
