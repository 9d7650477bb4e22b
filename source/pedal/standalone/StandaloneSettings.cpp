/*
 * Opens the app's settings and, if asked to, moves an unreadable file out of the way and opens
 * them afresh.
 */
#include "StandaloneSettings.h"

namespace pedal
{
StandaloneSettings openStandaloneSettings (const juce::String& applicationName, DamagedSettings whenDamaged)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    StandaloneSettings settings { std::make_unique<juce::PropertiesFile> (options), {}, false };
    // A file that doesn't exist yet counts as valid, so a first run isn't reported as damage. The
    // flag stays set after a fresh start.
    settings.damaged = ! settings.file->isValidFile();

    if (settings.damaged && whenDamaged == DamagedSettings::setAside)
    {
        const auto damaged = settings.file->getFile();
        // A free name is picked, so files set aside earlier survive.
        settings.setAside = damaged.getSiblingFile (damaged.getFileName() + ".damaged").getNonexistentSibling (false);

        if (damaged.moveFileTo (settings.setAside) || damaged.copyFileTo (settings.setAside))
            settings.file = std::make_unique<juce::PropertiesFile> (options);
        else
            settings.setAside = juce::File();
    }

    return settings;
}
} // namespace pedal
