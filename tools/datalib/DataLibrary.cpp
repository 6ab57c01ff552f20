// The sample data library. The game looks its records up by symbol name, so
// every record here is exported with C linkage and the exact name the game asks for.
extern "C" {

// Identifies the sample library; lets a test tell it apart from any other.
extern __attribute__((visibility("default"))) const char SampleDataLibraryName[] = "odyssa2 sample data";

}
