// The storage warnings: the text task that keeps the warning file of the text
// language loaded, the lookup of a warning by save-status code, and the window
// that shows it.
#include "src/mcwarnlib/McWarn.h"

#include "src/FrontEnd.h"
#include "src/Text/MsgFont.h"
#include "src/Text/MsgWindow.h"
#include "src/Text/Message.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"


Task* ManTxtTask = nullptr;
namespace {
Task* MCWarnWindowTask = nullptr;
}
std::uint8_t MCWarnWindowOpen = 0;

namespace {

constexpr const char* McWarnSource = "mcwarntask";

struct ManTxtWork {
    std::uint8_t* file;
    std::size_t size;
    std::int32_t language;
};

ManTxtWork* ManTxtWorkOf(Task* task) { return task ? static_cast<ManTxtWork*>(task->userData.pointer) : nullptr; }

// The warning file of a text language, expanded, or null.
std::uint8_t* ManTxtFileLoad(int language, std::size_t* size) {
    *size = 0;
    return static_cast<std::uint8_t*>(PrsFileLoad(MessageCardWarningFileName(language), size));
}

void ManTxtDestroy(Task* task) {
    if (ManTxtWork* work = ManTxtWorkOf(task)) {
        if (work->file) FileFree(work->file);
        MemFree(work, McWarnSource, 60);
        task->userData.pointer = nullptr;
    }
    if (ManTxtTask == task) ManTxtTask = nullptr;
}

// The warning window's work: the state, the code read at its start, its picture.
struct McWarnWindowWork {
    std::uint8_t state;
    std::uint8_t code;
    EfMsgTex* picture;
};

McWarnWindowWork* McWarnWindowOf(Task* task) { return static_cast<McWarnWindowWork*>(task->userData.pointer); }

void MCWarnWindowDraw(Task* task) {
    const McWarnWindowWork* work = McWarnWindowOf(task);
    if (work && work->state >= 1 && work->state <= 3 && work->picture) EfMsgWndFrameDraw(work->picture);
}

void MCWarnMessageRelease(Task* task) {
    if (McWarnWindowWork* work = McWarnWindowOf(task)) {
        if (work->picture) EfMsgTexFree(work->picture);
        MemFree(work, McWarnSource, 120);
        task->userData.pointer = nullptr;
    }
    MCWarnWindowOpen = 0;
    if (MCWarnWindowTask == task) MCWarnWindowTask = nullptr;
}

// The window stays up until a player accepts it: built fully transparent and
// gone in the next frame, it would tell nobody that the save failed.
void DisplayMCWarnMultiExecutor(Task* task) {
    McWarnWindowWork* work = McWarnWindowOf(task);
    switch (work->state) {
    case 0: {
        work->code = StorageWarningCode;
        if (work->picture) EfMsgTexFree(work->picture);
        work->picture = EfMsgTexCreate(MCWarnText(work->code), TextLanguage);
        if (work->picture) {
            EfMsgTex& p = *work->picture;
            p.x = static_cast<std::uint16_t>(320 - p.boxWidth / 2);
            p.y = static_cast<std::uint16_t>(240 - p.boxHeight / 2);
            p.bandX = p.x;
            p.bandY = p.y;
            p.bandHeight = p.boxHeight;
            p.textColour = 0xFFB8C0C0u;
            p.shadeColour = 0xFF503010u;
            p.bandColour = 0xFFB46C28u;
        }
        work->state = 1;
        break;
    }
    case 1:
        if (MenuPressed[0] & (PadA | PadStart | PadB)) TaskMarkFree(task);
        break;
    default: break;
    }
}

} // namespace

void ManTxtCreate() {
    if (ManTxtTask) return;
    Task* task = TaskCreate(0, ManTxt, "ManTxt");
    if (!task) return;
    auto* work = static_cast<ManTxtWork*>(MemCalloc(1, sizeof(ManTxtWork), McWarnSource, 40));
    task->destructor = ManTxtDestroy;
    if (!work) {
        TaskMarkFree(task);
        return;
    }
    task->userData.pointer = work;
    ManTxtTask = task;
    work->file = ManTxtFileLoad(TextLanguage, &work->size);
    if (!work->file) {
        TaskMarkFree(task);
        return;
    }
    work->language = TextLanguage;
}

void ManTxt(Task* task) {
    ManTxtWork* work = ManTxtWorkOf(task);
    if (!work || work->language == TextLanguage) return;
    std::size_t size = 0;
    std::uint8_t* file = ManTxtFileLoad(TextLanguage, &size);
    if (!file) return;
    if (work->file) FileFree(work->file);
    work->file = file;
    work->size = size;
    work->language = TextLanguage;
}

int MCWarnTextIndex(int code) {
    switch (code) {
    case 2:
    case 5: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 5;
    case 7: return 4;
    default: return code >= 8 && code <= 28 ? code - 2 : -1;
    }
}

// The file's offsets count from its start: the shared bounded message reader
// answers "" for an entry outside the file (the original also took offsets of
// 0x80000000 and above as addresses, which a file must never be able to name).
const char* MCWarnTextAt(const std::uint8_t* file, std::size_t size, int index) {
    const char* text = MessageFromFile(file, size, index);
    return text && text[0] ? text : nullptr;
}

const char* MCWarnText(int code) {
    const ManTxtWork* work = ManTxtWorkOf(ManTxtTask);
    if (!work || !work->file) return MCWarnLoadError;
    const char* text = MCWarnTextAt(work->file, work->size, MCWarnTextIndex(code));
    return text ? text : MCWarnLoadError;
}

void MCWarnMultiCreate() {
    Task* task = TaskCreate(0, DisplayMCWarnMultiExecutor, "DisplayMCWarnMultiExecutor");
    if (task) {
        auto* work = static_cast<McWarnWindowWork*>(MemCalloc(1, sizeof(McWarnWindowWork), McWarnSource, 100));
        if (!work) {
            TaskFree(task);
        } else {
            task->userData.pointer = work;
            task->display = MCWarnWindowDraw;
            task->destructor = MCWarnMessageRelease;
            MCWarnWindowOpen = 1;
            MCWarnWindowTask = task;
        }
    }
    ManTxtCreate();
}

void MCWarnWindowStep() {
    Task* task = MCWarnWindowTask;
    if (!task) return;
    if (task->exec == TaskFree) {
        TaskFree(task);
        return;
    }
    task->exec(task);
    if (MCWarnWindowTask == task && task->display) task->display(task);
}
