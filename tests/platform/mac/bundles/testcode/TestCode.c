/* The code of the test bundle and fragment: one function, one data export. */
int KzTestAnswer(int x) {
    return x * 2 + 1;
}
int kzTestCounter = 41;
int __cfmMain(void) {
    return 7;
}
