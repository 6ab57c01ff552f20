// Menu value easing and the menu voice lines in the voice of the chosen theme.
#include "src/FrontEndInternal.h"

#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// Voice numbers by voice id (rows) and menu theme (columns); -1 none.
const std::int16_t MenuVoiceTable[28][11] = {
    {883, 913, 912, 909, 911, 914, 907, 906, 917, 910, 916},
    {884, 925, 924, 921, 923, 926, 919, 918, 929, 922, 928},
    {885, 937, 936, 993, 935, 938, 931, 930, 941, 934, 940},
    {886, 949, 948, 945, 947, 950, 943, 942, 953, 946, 952},
    {887, 961, 960, 957, 959, 962, 955, 954, 965, 958, 964},
    {888, 973, 972, 969, 971, 974, 967, 966, 977, 970, 976},
    {889, 985, 984, 981, 983, 986, 979, 978, 989, 982, 988},
    {890, 997, 996, 957, 995, 998, 991, 990, 1001, 994, 1000},
    {891, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {892, 1010, 1008, 1005, 1007, 1011, 1003, 1002, 1014, 1006, 1013},
    {893, 1022, 1021, 1018, 1020, 1023, 1016, 1015, 1026, 1019, 1025},
    {-1, 1034, 1033, 1030, 1032, 1035, 1028, 1027, 1038, 1031, 1037},
    {895, 1046, 1045, 1042, 1044, 1047, 1040, 1039, 1050, 1043, 1049},
    {-1, 1058, 1057, 1054, 1056, 1059, 1052, 1051, 1062, 1055, 1061},
    {-1, 1070, 1069, 1066, 1068, 1071, 1064, 1063, 1074, 1067, 1073},
    {-1, 1082, 1081, 1078, 1080, 1083, 1076, 1075, 1086, 1079, 1085},
    {-1, 1095, 1094, 1091, 1093, 1096, 1089, 1088, 1099, 1092, 1098},
    {-1, 1107, 1106, 1103, 1105, 1108, 1101, 1100, 1110, 1104, 1109},
    {898, 1117, 1116, 1113, 1115, 1118, 1112, 1111, 1121, 1114, 1120},
    {-1, 1128, 1127, 1124, 1126, 1129, 1123, 1122, 1132, 1125, 1131},
    {-1, 1139, 1138, 1135, 1137, 1140, 1134, 1133, 1143, 1136, 1142},
    {-1, 1150, 1149, 1146, 1148, 1151, 1145, 1144, 1154, 1147, 1153},
    {902, 1161, 1160, 1157, 1159, 1162, 1156, 1155, 1165, 1158, 1164},
    {903, 1172, 1171, 1168, 1170, 1173, 1167, 1166, 1176, 1169, 1175},
    {904, 1183, 1182, 1179, 1181, 1184, 1178, 1177, 1187, 1180, 1186},
    {905, 1194, 1193, 1190, 1192, 1195, 1189, 1188, 1198, 1191, 1197},
    {894, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {896, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
};

} // namespace

// Moves value one step towards target and returns 1 for every call that changed it, the arriving
// one included. From 0.5 to 1 with step 0.25 it returns 1 twice, then 0. The last step is cut to
// land exactly on the target, so callers may compare with ==.
std::int32_t ApproachValue(float* value, float target, float step) {
    // Every comparison with NaN is false, so without this test the code would fall through to the
    // subtraction and lower the value on each call.
    if (std::isnan(target)) return 0;
    // A value that is not a finite number, or a step that cannot move it, would
    // never arrive: such a value lands on the target at once.
    if (!std::isfinite(*value) || !(step > 0.0f)) {
        if (*value == target) return 0;
        *value = target;
        return 1;
    }
    if (target > *value) {
        *value += step;
        if (*value > target) *value = target;
        return 1;
    }
    // Reached only when the target is not above the value, so past this line the value has to come
    // down.
    if (target == *value) return 0;
    *value -= step;
    if (*value < target) *value = target;
    return 1;
}

// A voice id outside the 28 rows gives -1, while a theme out of range takes the nearest column. Id
// 0 in theme 2 gives 912; id 8 has a line in theme 0 alone and gives -1 elsewhere.
std::int32_t MenuVoiceNumber(int id, int theme) {
    if (id < 0 || id >= 28) return -1;
    return MenuVoiceTable[id][std::clamp(theme, 0, 10)];
}

void MenuSound(int id) { SeRequest(id, nullptr, 0, 0); }

void MenuVoicePlay(int id) {
    const std::int32_t voice = MenuVoiceNumber(id, MenuTheme);
    // The -1 of an absent line stops here, so a theme without that line stays silent.
    if (voice >= 0) VoiceRequest(2, voice);
}
