/* A tiny data library for the lookup tests: two exported records. */
__attribute__((visibility("default"))) const int objLandTable99[4] = {99, 1, 2, 3};
__attribute__((visibility("default"))) const char texlist_test[] = "texlist of the test library";
