// What a pet wears in place of its head, and its ghost body. The head wear
// (record byte "hat" 1 to 15: "object_al_pumpkinhead_pumpkinhead",
// "object_al_skullhead_skullhead", the masks "object_al_mask_<kind>_mask_<kind>"
// with the stew pan's eyes and handle, and the teething ring
// "object_al_mzsk_teethingring_mzsk_teethingring"; 16 and 17 the carved mask
// "object_al_vorbhead_vorbhead" in its two colour looks with its eyes and jaw)
// is drawn at the head's node, centred where the head is (the head is 2.5 wide,
// 2.1 high and deep), so each is a head-sized shape of its own colour, with a
// darker front where it has eyes. The ghost bodies "ObakeBodyObjectList" (one
// for each of the 20 pet types, here all the same) take the torso's place: the
// torso with a tail that tapers where the feet were, in the body's sky blue
// under a material that the pet's own torso colour is copied into.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/ColouredBoxes.h"

#include <array>
#include <vector>

namespace {

using colouredboxes::Box;
using Boxes = std::vector<chunkbuild::BoxDesc>;

// A one-model object, with an optional second model of another colour as its child.
struct Wear {
    std::unique_ptr<colouredboxes::Model> main, detail;
    KwObject node{}, child{};
    Wear(std::uint32_t colour, const Boxes& boxes, std::uint32_t detailColour = 0, const Boxes& details = {},
         float y = 0.0f)
        : main(colouredboxes::Build(colour, boxes)) {
        node = KwObject{0u, &main->model, {0, y, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        if (!details.empty()) {
            detail = colouredboxes::Build(detailColour, details);
            child = KwObject{0u, &detail->model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
            node.child = &child;
        }
    }
};

// Two dark eye holes on the front face at depth z.
Boxes Eyes(float z, float y = 0.2f) {
    return {Box(-0.75f, y - 0.22f, z, -0.25f, y + 0.22f, z + 0.06f), Box(0.25f, y - 0.22f, z, 0.75f, y + 0.22f, z + 0.06f)};
}
constexpr std::uint32_t Dark = 0xFF202024u;

const Wear Pumpkin{0xFFF08020u, {Box(-1.45f, -1.2f, -1.25f, 1.45f, 1.3f, 1.25f)}, 0xFF306020u,
                   {Box(-0.15f, 1.3f, -0.15f, 0.15f, 1.8f, 0.15f)}};
const Wear Skull{0xFFF0EEDCu, {Box(-1.3f, -1.1f, -1.15f, 1.3f, 1.3f, 1.15f)}, Dark, Eyes(1.15f)};
const Wear Apple{0xFFD02020u, {Box(-1.45f, -1.25f, -1.35f, 1.45f, 1.35f, 1.35f)}, 0xFF604020u,
                 {Box(-0.1f, 1.35f, -0.1f, 0.1f, 1.8f, 0.1f)}};
const Wear Bucket{0xFF6080A0u, {Box(-1.35f, -1.2f, -1.35f, 1.35f, 1.5f, 1.35f)}, Dark, Eyes(1.35f)};
const Wear Can{0xFFB8BCC4u, {Box(-1.2f, -1.3f, -1.2f, 1.2f, 1.6f, 1.2f)}, 0xFFD02828u,
               {Box(-1.25f, -0.4f, -1.25f, 1.25f, 0.5f, 1.25f)}};
const Wear CdBox{0xFFA0E0F0u, {Box(-1.4f, -1.3f, -1.2f, 1.4f, 1.3f, 1.2f)}, Dark, Eyes(1.2f)};
const Wear FlowerPot{0xFFC06030u, {Box(-1.3f, -1.1f, -1.3f, 1.3f, 1.4f, 1.3f)}, 0xFFA04820u,
                     {Box(-1.5f, -1.3f, -1.5f, 1.5f, -0.9f, 1.5f)}};
const Wear PaperBag{0xFFB08850u, {Box(-1.35f, -1.2f, -1.3f, 1.35f, 1.7f, 1.3f)}, Dark, Eyes(1.3f)};
const Wear StewPan{0xFF808890u, {Box(-1.4f, -1.1f, -1.4f, 1.4f, 1.2f, 1.4f)}};
const Wear StewPanEye{Dark, Eyes(1.4f)};
const Wear StewPanJaw{0xFF404048u, {Box(1.4f, 0.6f, -0.15f, 2.6f, 0.85f, 0.15f)}};
const Wear Stump{0xFF8A6030u, {Box(-1.4f, -1.2f, -1.4f, 1.4f, 1.3f, 1.4f)}, 0xFFD0B080u,
                 {Box(-1.2f, 1.3f, -1.2f, 1.2f, 1.36f, 1.2f)}};
const Wear Melon{0xFF30A040u, {Box(-1.5f, -1.3f, -1.5f, 1.5f, 1.4f, 1.5f)}, 0xFF105020u,
                 {Box(-0.2f, -1.32f, -1.52f, 0.2f, 1.42f, 1.52f), Box(-1.52f, -1.32f, -0.2f, 1.52f, 1.42f, 0.2f)}};
const Wear WoolA{0xFFF4F4F0u, {Box(-1.55f, -1.3f, -1.45f, 1.55f, 1.5f, 1.45f)}, Dark, Eyes(1.45f)};
const Wear WoolB{0xFFF0E0B0u, {Box(-1.55f, -1.3f, -1.45f, 1.55f, 1.5f, 1.45f)}, Dark, Eyes(1.45f)};
const Wear WoolC{0xFFB0B0B0u, {Box(-1.55f, -1.3f, -1.45f, 1.55f, 1.5f, 1.45f)}, Dark, Eyes(1.45f)};
// The teething ring: a square ring standing on the head.
const Wear TeethingRing{0xFFF080B0u,
                        {Box(-1.0f, 1.0f, -0.15f, 1.0f, 1.3f, 0.15f), Box(-1.0f, 2.7f, -0.15f, 1.0f, 3.0f, 0.15f),
                         Box(-1.0f, 1.3f, -0.15f, -0.7f, 2.7f, 0.15f), Box(0.7f, 1.3f, -0.15f, 1.0f, 2.7f, 0.15f)}};
// The carved mask stands 0.2 up the head (its node's height is where it is drawn).
const Wear Vorb{0xFF703090u, {Box(-1.4f, -1.1f, -1.3f, 1.4f, 1.2f, 1.3f)}, 0, {}, 0.2f};
const Wear VorbEye{0xFFF0E040u, Eyes(1.5f, 0.4f)};
const Wear VorbJaw{0xFF401850u, {Box(-1.2f, -1.5f, -1.1f, 1.2f, -0.9f, 1.4f)}};

#define HEAD_WEAR(exportName, name, wear) \
    const datalib::Exported exportName{name, &wear.node, DataKind::ChunkObject};
HEAD_WEAR(PumpkinExport, "object_al_pumpkinhead_pumpkinhead", Pumpkin)
HEAD_WEAR(SkullExport, "object_al_skullhead_skullhead", Skull)
HEAD_WEAR(AppleExport, "object_al_mask_apple_mask_apple", Apple)
HEAD_WEAR(BucketExport, "object_al_mask_bucket_mask_bucket", Bucket)
HEAD_WEAR(CanExport, "object_al_mask_can_mask_can", Can)
HEAD_WEAR(CdBoxExport, "object_al_mask_cdbox_mask_cdbox", CdBox)
HEAD_WEAR(FlowerPotExport, "object_al_mask_flowerpot_mask_flowerpot", FlowerPot)
HEAD_WEAR(PaperBagExport, "object_al_mask_paperbag_mask_paperbag", PaperBag)
HEAD_WEAR(StewPanExport, "object_al_mask_stewpan_mask_stewpan", StewPan)
HEAD_WEAR(StewPanEyeExport, "object_al_mask_stewpan_eye_mask_stewpan_eye", StewPanEye)
HEAD_WEAR(StewPanJawExport, "object_al_mask_stewpan_jaw_mask_stewpan_jaw", StewPanJaw)
HEAD_WEAR(StumpExport, "object_al_mask_stump_mask_stump", Stump)
HEAD_WEAR(MelonExport, "object_al_mask_wmelon_mask_wmelon", Melon)
HEAD_WEAR(WoolAExport, "object_al_mask_wool_a_mask_wool_a", WoolA)
HEAD_WEAR(WoolBExport, "object_al_mask_wool_b_mask_wool_b", WoolB)
HEAD_WEAR(WoolCExport, "object_al_mask_wool_c_mask_wool_c", WoolC)
HEAD_WEAR(TeethingRingExport, "object_al_mzsk_teethingring_mzsk_teethingring", TeethingRing)
HEAD_WEAR(VorbExport, "object_al_vorbhead_vorbhead", Vorb)
HEAD_WEAR(VorbEyeExport, "object_al_vorbhead_eye_vorbhead_eye", VorbEye)
HEAD_WEAR(VorbJawExport, "object_al_vorbhead_jaw_vorbhead_jaw", VorbJaw)
#undef HEAD_WEAR

// The same wear lying in the garden as a hat that the player carries and hands
// to a pet: the wear's models under a node of their own, raised so that the
// hat stands on the ground at the object's place ("object_al_pumpkin_pumpkin",
// the skull head and wool caps that the pets wear, and the masks
// "object_alo_mask_<kind>_mask_<kind>"; the stew pan with its eyes and handle
// in one tree).
struct Lying {
    KwObject node{};
    explicit Lying(const Wear& wear, float raise = 1.3f) {
        node = wear.node;
        node.position.y += raise;
    }
};
const Lying PumpkinHat{Pumpkin};
const Lying AppleHat{Apple};
const Lying BucketHat{Bucket};
const Lying CanHat{Can};
const Lying CdBoxHat{CdBox};
const Lying FlowerPotHat{FlowerPot};
const Lying PaperBagHat{PaperBag};
// The eyes and the handle hang under the pan.
struct StewPanTree {
    KwObject pan = StewPan.node, eyes = StewPanEye.node, jaw = StewPanJaw.node;
    StewPanTree() {
        pan.position.y += 1.3f;
        pan.child = &eyes;
        eyes.sibling = &jaw;
    }
};
const StewPanTree StewPanHat;
const Lying StumpHat{Stump};
const Lying MelonHat{Melon};
const Lying TeethingRingHat{TeethingRing, -1.0f};

#define LYING_HAT(exportName, name, hat) \
    const datalib::Exported exportName{name, &hat.node, DataKind::ChunkObject};
LYING_HAT(PumpkinHatExport, "object_al_pumpkin_pumpkin", PumpkinHat)
LYING_HAT(AppleHatExport, "object_alo_mask_apple_mask_apple", AppleHat)
LYING_HAT(BucketHatExport, "object_alo_mask_bucket_mask_bucket", BucketHat)
LYING_HAT(CanHatExport, "object_alo_mask_can_mask_can", CanHat)
LYING_HAT(CdBoxHatExport, "object_alo_mask_cdbox_mask_cdbox", CdBoxHat)
LYING_HAT(FlowerPotHatExport, "object_alo_mask_flowerpot_mask_flowerpot", FlowerPotHat)
LYING_HAT(PaperBagHatExport, "object_alo_mask_paperbag_mask_paperbag", PaperBagHat)
LYING_HAT(StumpHatExport, "object_alo_mask_stump_mask_stump", StumpHat)
LYING_HAT(MelonHatExport, "object_alo_mask_wmelon_mask_wmelon", MelonHat)
LYING_HAT(TeethingRingHatExport, "object_alo_mask_teethingring_mask_teethingring", TeethingRingHat)
#undef LYING_HAT
const datalib::Exported StewPanHatExport{"object_alo_mask_stewpan_mask_stewpan", &StewPanHat.pan,
                                         DataKind::ChunkObject};

// The ghost body in the torso's frame (the torso is 2.6 wide and stands 1.3
// above the ground): a shorter torso, then the tail in two steps below it
// down to the ground.
struct GhostBodies {
    std::unique_ptr<colouredboxes::Model> model =
        colouredboxes::Build(0xFFFFFFFFu, {Box(-1.3f, -0.5f, -1.1f, 1.3f, 1.2f, 1.1f, 0),
                                           Box(-0.9f, -1.0f, -0.8f, 0.9f, -0.5f, 0.8f, 0),
                                           Box(-0.45f, -1.3f, -0.45f, 0.45f, -1.0f, 0.45f, 0)});
    KwObject node{0u, &model->model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    std::array<const KwObject*, 20> list{};
    GhostBodies() { list.fill(&node); }
};
const GhostBodies Ghosts;
const datalib::Exported GhostExport{"ObakeBodyObjectList", Ghosts.list.data(), DataKind::ChunkObjectList, 20};

} // namespace
