#pragma once
// The exit codes of an unattended run (/QUIET). Deployment tools test them: a value once given
// never changes its meaning. Runs without /QUIET end with 0, whatever happened.

enum SETUPEXIT {
    SETUPEXIT_OK = 0,
    // "setup.cfg" missing or unreadable beside setup.exe.
    SETUPEXIT_NOCONFIG = 10,
    // A component that CheckDll or ActiveSyncInstall requires is not installed.
    SETUPEXIT_COMPONENT = 11,
    // "setup.fil" (or "custom.fil") missing, unreadable or damaged.
    SETUPEXIT_ARCHIVE = 12,
    // A file of the product could not be written into the installation folder.
    SETUPEXIT_WRITE = 13,
    // The run was left before it completed: the wizard closed, the session ended.
    SETUPEXIT_CANCELLED = 14,
    // A switch with a value it cannot take (/GROUP:4, /DESKTOP:yes, -DIR without a folder).
    SETUPEXIT_BADSWITCH = 15,
    // The installation folder's drive has too little free space for the product, or became full
    // while the files were written (the installation was undone).
    SETUPEXIT_DISKFULL = 16,
    // Another uninstaller of the same product is running.
    SETUPEXIT_UNINSTALLRUNNING = 20,
    // No uninstall entry for the key, or one without its installation folder.
    SETUPEXIT_NOENTRY = 21,
    // Installed; files that another program held open are put in place at the next restart
    // (the value deployment tools know as "restart required").
    SETUPEXIT_RESTART = 3010,
    // Another installation or removal of the same product is running (Windows Installer's
    // ERROR_INSTALL_ALREADY_RUNNING, which deployment tools know without being told).
    SETUPEXIT_INPROGRESS = 1618,
};
