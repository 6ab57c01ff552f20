// Drawing a kart: its model turned by heading, drift and leans, the far model
// beyond 200 units, nothing beyond 5,000; in two-player races the sign of the
// other player's kart while that player leads; the headlight flares in races.
#include "src/Cart/Cart.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwSprite.h"
#include "graphics/kw/KwTargetTex.h"
#include "src/land/Land.h"
#include "src/Camera/Camera.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"

#include <cmath>

void CartDrawBasicTree(KwObject* root);

namespace {
float CameraDistanceSq(const KwVector& p) {
    const CameraView* view = CameraViews[CameraCurrentScreen] ? CameraViews[CameraCurrentScreen] : CameraViews[0];
    if (!view) return 0.0f;
    const float dx = view->pos.x - p.x, dy = view->pos.y - p.y, dz = view->pos.z - p.z;
    return dx * dx + dy * dy + dz * dz;
}
// Where each human kart stood when last drawn, and its rank then.
KwVector KartSignAt[2] = {};
std::int32_t KartSignRank[2] = {};

// The other player's sign over its kart: turned to the screen's camera,
// growing and lifting with the distance between the two karts.
void KartSignDraw(int pad) {
    const KwVector& a = KartSignAt[0];
    const KwVector& b = KartSignAt[1];
    const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    KwObject* sign = DataDllLookupBasicObject(pad == 0 ? "object_kart_1Psign_1Psign" : "object_kart_2Psign_2Psign");
    const CameraView* view = CameraViews[CameraCurrentScreen];
    if (!sign || !view) return;
    const float s = KartSignScale(d);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, 0.0f, KartSignLift(d), 0.0f);
    kwRotateMatrixY(m, static_cast<Angle>(view->ang[1]));
    kwScaleCurrentMatrix(s, s, s);
    if (KwTexList* list = DataDllLookupTexList("texlist_cartData_cartSpecial")) kwSetTextureList(list);
    CartDrawBasicTree(sign);
    kwPopMatrixStack();
}
// Headlight points in the kart's own frame: kind 1 has one lamp; kinds 2 to 7
// two lamps in front and two brake lamps behind.
constexpr KwVector KartLampsKind1[1] = {{-4.63f, 3.89f, 10.28f}};
constexpr KwVector KartLamps[4] = {{-2.95f, 3.1f, 10.6f}, {2.95f, 3.1f, 10.6f}, {-4.15f, 5.0f, -9.1f}, {4.15f, 5.0f, -9.1f}};
// The flare: picture 27 of the kart data pictures, 64 x 64 about its centre.
KwTexAnim KartFlare[28] = {};
bool KartFlareMade = [] {
    KartFlare[27] = {64, 64, 32, 32, 0, 0, 255, 255, 27, 0};
    return true;
}();

// The flares, added to the picture: the rear pair takes the material colour,
// red while the brake is held, else nothing shows.
void KartHeadlights(const KartWork* k, const TaskWork* w) {
    int count = 0;
    const KwVector* lamps = KartLampPoints(k->kind, &count);
    KwTexList* list = DataDllLookupTexList("texlist_cartData_cartSpecial");
    if (!count || !list || TwoPlayerMode) return;
    dressdraw::FogOff fog;
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | (0x21u << 26);
    const bool braking = KartBrakeLampsLit(k->kind, k->brake);
    SetConstantMaterialColor(braking ? 1.0f : 0.0f, braking ? 1.0f : 0.0f, 0.0f, 0.0f);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y - 5.0f, w->position.z);
    kwRotateMatrixZ(m, w->rotation[2]);
    kwRotateMatrixX(m, w->rotation[0]);
    kwRotateMatrixY(m, w->rotation[1] + k->driftAngle - 0x8000);
    for (int i = 0; i < count; ++i) {
        KwSprite sprite{lamps[i], 0.1f, 0.1f, 0, list, KartFlare};
        kwDrawSprite3D(27, &sprite, i >= 2 ? 0x32u : 0x30u);
    }
    kwPopMatrixStack();
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | (0x25u << 26);
}
} // namespace

const KwVector* KartLampPoints(int kind, int* count) {
    *count = kind == 1 ? 1 : kind >= 2 && kind <= 7 ? 4 : 0;
    return kind == 1 ? KartLampsKind1 : KartLamps;
}
bool KartBrakeLampsLit(int kind, std::int32_t brake) { return kind >= 2 && kind <= 7 && brake != 0; }

float KartSignScale(float distance) { return distance * 20.0f / 3700.0f + 2.0f; }
float KartSignLift(float distance) { return distance * 30.0f / 3700.0f + 20.0f; }
bool KartSignShown(int pad, int screen, const std::int32_t ranks[2]) {
    if (pad < 0 || pad > 1 || screen < 0 || screen > 1) return false;
    return pad != screen && ranks[pad] < ranks[screen];
}

bool KartUseFarModel(const KartWork* k, float distanceSq) { return k->farModel && distanceSq > 40000.0f; }

void KartDraw(Task* task) {
    KartWork* k = KartWorkOf(task);
    if (!k) return;
    const TaskWork* w = task->work;
    if (k->human) {
        if (!CartStory) CartBgMode = 2;
        else if (w->position.y > -2500.0f) CartBgMode = 1;
        else if (k->grounded) CartBgMode = 2;
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const float d2 = CameraDistanceSq(at);
    if (d2 > 25000000.0f) return;
    KwObject* model = KartUseFarModel(k, d2) ? k->farModel : k->model;
    if (!model) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y - 5.0f, at.z);
    if (k->human && k->pad >= 0 && k->pad <= 1) {
        KartSignAt[k->pad] = at;
        KartSignRank[k->pad] = k->rank;
        if (TwoPlayerMode && KartSignShown(k->pad, CameraCurrentScreen, KartSignRank)) KartSignDraw(k->pad);
    }
    if (k->texList) kwSetTextureList(k->texList);
    kwRotateMatrixZ(m, w->rotation[2]);
    kwRotateMatrixX(m, w->rotation[0]);
    kwRotateMatrixY(m, w->rotation[1] + k->driftAngle - 0x8000);
    kwRotateMatrixZ(m, k->rollLean);
    kwRotateMatrixX(m, k->pitchLean + k->airPitch);
    kwTranslateMatrix(m, 0.0f, -1.0f, 0.0f);
    CartDrawBasicTree(model);
    kwPopMatrixStack();
    if (!CartStory && k->detail) KartHeadlights(k, w);
}

void KartShadeDisplay(Task* task) {
    KartWork* k = KartWorkOf(task);
    if (!k || !k->human || !k->shade.texture) return;
    KwObject* model = k->kind >= 0 && k->kind < KartKindCount ? KartExParams[k->kind].shade : nullptr;
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The shade render pushes the view it draws with; the pass pops it again.
    ShadeTextureRender(128, &at, &k->shadeMatrix, nullptr, nullptr, k->shade.texture);
    if (model) {
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, at.x, at.y - 5.0f, at.z);
        kwRotateMatrixZ(m, w->rotation[2]);
        kwRotateMatrixX(m, w->rotation[0]);
        kwRotateMatrixY(m, w->rotation[1] + k->driftAngle - 0x8000);
        kwRotateMatrixZ(m, k->rollLean);
        kwRotateMatrixX(m, k->pitchLean + k->airPitch);
        CartDrawBasicTree(model);
        kwPopMatrixStack();
    }
    kwEndRenderToTexture();
    kwPopMatrixStack();
    PointLightAdd(&at, 1, 50.0f, &k->shade, 0, &k->shadeMatrix);
}
