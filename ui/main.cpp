/*
 * Installs the message box, UI and editor hooks before app_main runs the program.
 */
#include "editor/editor_hooks.h"
#include "platform/vorn_message_box.h"
#include "race/app_main.h"
#include "ui/ui_hooks.h"

int main(int argc, char** argv) {
    vorn_message_box_install();
    ui_hooks_install();
    editor_hooks_install();
    return app_main(argc, argv);
}
