<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Caption_Text</name>
    <message>
        <source>Login : </source>
        <translation>Angemeldet: </translation>
    </message>
    <message>
        <source>Logout? </source>
        <translation>Abmelden? </translation>
    </message>
    <message>
        <source>Confirm required!</source>
        <translation>Bestätigung erforderlich!</translation>
    </message>
    <message>
        <source>Select path to work checkout folder</source>
        <translation>Pfad zum Arbeitsordner wählen</translation>
    </message>
    <message>
        <source>Select path to work checkouts root folder</source>
        <translation>Pfad zum Stammordner der Arbeitskopien wählen</translation>
    </message>
    <message>
        <source>Select the root folder for all new projects. If leave field empty then the user Document folder will be used.</source>
        <translation>Wählen Sie den Stammordner für alle neuen Projekte. Bleibt das Feld leer, wird der Ordner „Dokumente“ des Benutzers verwendet.</translation>
    </message>
    <message>
        <source>Add new project</source>
        <translation>Neues Projekt hinzufügen</translation>
    </message>
    <message>
        <source>Empty path. Documents folder will be used</source>
        <translation>Leerer Pfad. Der Ordner „Dokumente“ wird verwendet</translation>
    </message>
    <message>
        <source>Drive doesn&apos;t exist!</source>
        <translation>Das Laufwerk existiert nicht!</translation>
    </message>
    <message>
        <source>Some file are in update conflicts!</source>
        <translation>Einige Dateien haben Aktualisierungskonflikte!</translation>
    </message>
    <message>
        <source>Error connect to server repository!</source>
        <translation>Fehler beim Verbinden mit dem Server-Repository!</translation>
    </message>
</context>
<context>
    <name>Failure_Text</name>
    <message>
        <source>timed out</source>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>connection refused</source>
        <translation>Verbindung abgelehnt</translation>
    </message>
    <message>
        <source>host not found</source>
        <translation>Host nicht gefunden</translation>
    </message>
    <message>
        <source>certificate not accepted</source>
        <translation>Zertifikat nicht akzeptiert</translation>
    </message>
    <message>
        <source>secure connection failed</source>
        <translation>sichere Verbindung fehlgeschlagen</translation>
    </message>
    <message>
        <source>connection broken</source>
        <translation>Verbindung abgebrochen</translation>
    </message>
    <message>
        <source>reply too large</source>
        <translation>Antwort zu groß</translation>
    </message>
    <message>
        <source>HTTP %1</source>
        <translation>HTTP-Status %1</translation>
    </message>
    <message>
        <source>not a feed</source>
        <translation>kein Feed</translation>
    </message>
    <message>
        <source>unreadable reply</source>
        <translation>unlesbare Antwort</translation>
    </message>
    <message>
        <source>data folder not writable</source>
        <translation>Datenordner nicht beschreibbar</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1: the sign-in cannot be kept. Free the space or fix the folder&apos;s permissions, then press Login again.</source>
        <translation>%1: Die Anmeldung kann nicht gespeichert werden. Schaffen Sie Platz oder korrigieren Sie die Zugriffsrechte des Ordners und klicken Sie dann erneut auf „Anmelden“.</translation>
    </message>
    <message>
        <source>The site cannot be reached.</source>
        <translation>Die Website ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The site could not sign you in (%1).</source>
        <translation>Die Website konnte Sie nicht anmelden (%1).</translation>
    </message>
    <message>
        <source>The site cannot be reached (%1).</source>
        <translation>Die Website ist nicht erreichbar (%1).</translation>
    </message>
</context>
<context>
    <name>Ini</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>Keyring</name>
    <message>
        <source>done</source>
        <translation>erledigt</translation>
    </message>
    <message>
        <source>no stored password</source>
        <translation>kein gespeichertes Passwort</translation>
    </message>
    <message>
        <source>keyring locked</source>
        <translation>Schlüsselbund gesperrt</translation>
    </message>
    <message>
        <source>no Secret Service</source>
        <translation>kein Secret-Service-Dienst</translation>
    </message>
    <message>
        <source>Secret Service did not answer in time</source>
        <translation>der Secret-Service-Dienst hat nicht rechtzeitig geantwortet</translation>
    </message>
    <message>
        <source>Secret Service refused</source>
        <translation>der Secret-Service-Dienst hat abgelehnt</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
</context>
<context>
    <name>News</name>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>1 new notification</source>
        <translation>1 neue Benachrichtigung</translation>
    </message>
    <message>
        <source>%1 new notifications</source>
        <translation>%1 neue Benachrichtigungen</translation>
    </message>
    <message>
        <source>1 notification changed</source>
        <translation>1 Benachrichtigung geändert</translation>
    </message>
    <message>
        <source>%1 notifications changed</source>
        <translation>%1 Benachrichtigungen geändert</translation>
    </message>
    <message>
        <source>No notifications</source>
        <translation>Keine Benachrichtigungen</translation>
    </message>
    <message>
        <source>1 notification, none new</source>
        <translation>1 Benachrichtigung, keine neue</translation>
    </message>
    <message>
        <source>%1 notifications, none new</source>
        <translation>%1 Benachrichtigungen, keine neue</translation>
    </message>
    <message>
        <source>1 new or changed product</source>
        <translation>1 neues oder geändertes Produkt</translation>
    </message>
    <message>
        <source>%1 new or changed products</source>
        <translation>%1 neue oder geänderte Produkte</translation>
    </message>
    <message>
        <source>No products</source>
        <translation>Keine Produkte</translation>
    </message>
    <message>
        <source>1 product, none new</source>
        <translation>1 Produkt, kein neues</translation>
    </message>
    <message>
        <source>%1 products, none new</source>
        <translation>%1 Produkte, kein neues</translation>
    </message>
</context>
<context>
    <name>TAPI_Wrapper_DataModule</name>
    <message>
        <source>Wrong API version.<byte value="xd"/>
 Local version is %1, and site version is %2.</source>
        <translation>Falsche API-Version.<byte value="xd"/>
 Die lokale Version ist %1, die Version der Website ist %2.</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Mitwirkende</translation>
    </message>
    <message>
        <source>Inforrmation</source>
        <translation>Informationen</translation>
    </message>
    <message>
        <source>Path to configuration file:</source>
        <translation>Pfad zur Konfigurationsdatei:</translation>
    </message>
    <message>
        <source>Copyright (c) 2026 the Fennatrope agent authors</source>
        <translation>Copyright (c) 2026 die Autoren von Fennatrope agent</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Version: %1</translation>
    </message>
    <message>
        <source>Singleton error happened</source>
        <translation>Singleton-Fehler aufgetreten</translation>
    </message>
    <message>
        <source>Version is up-to-date</source>
        <translation>Die Version ist aktuell</translation>
    </message>
    <message>
        <source>Failed to connect to site!</source>
        <translation>Verbindung zur Website fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Path to configuration file</source>
        <translation>Pfad zur Konfigurationsdatei</translation>
    </message>
    <message>
        <source>Opens the site in the browser</source>
        <translation>Öffnet die Website im Browser</translation>
    </message>
    <message>
        <source>Opens the download site in the browser</source>
        <translation>Öffnet die Download-Website im Browser</translation>
    </message>
    <message>
        <source>Opens the documentation in the browser</source>
        <translation>Öffnet die Dokumentation im Browser</translation>
    </message>
    <message>
        <source>Opens the download page in the browser</source>
        <translation>Öffnet die Download-Seite im Browser</translation>
    </message>
</context>
<context>
    <name>TExtTrayIcon</name>
    <message>
        <source>Show agent</source>
        <translation>Agent anzeigen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>TFennatropeAgentMain_Form</name>
    <message>
        <source>Connecting to %1…</source>
        <translation>Verbindung zu %1 wird hergestellt…</translation>
    </message>
    <message>
        <source>Your password is kept in the desktop keyring, which is locked or not available. Enter the password to sign in.</source>
        <translation>Ihr Passwort liegt im Schlüsselbund der Arbeitsumgebung, der gesperrt oder nicht verfügbar ist. Geben Sie das Passwort ein, um sich anzumelden.</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The password could not be moved to the desktop keyring (%1); nothing was changed.</source>
        <translation>Das Passwort konnte nicht in den Schlüsselbund der Arbeitsumgebung verschoben werden (%1); es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>The password could not be moved out of the desktop keyring (%1); nothing was changed.</source>
        <translation>Das Passwort konnte nicht aus dem Schlüsselbund der Arbeitsumgebung entfernt werden (%1); es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>A copy of the password stayed in the desktop keyring (%1).</source>
        <translation>Eine Kopie des Passworts ist im Schlüsselbund der Arbeitsumgebung geblieben (%1).</translation>
    </message>
    <message>
        <source>Show agent</source>
        <translation>Agent anzeigen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Full_Exit_A</source>
        <translation>Vollständig beenden</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Refresh now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Bei der Anmeldung starten</translation>
    </message>
    <message>
        <source>Keep the password in the desktop keyring</source>
        <translation>Passwort im Schlüsselbund der Arbeitsumgebung aufbewahren</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Benachrichtigungen</translation>
    </message>
    <message>
        <source>Products feed</source>
        <translation>Produkt-Feed</translation>
    </message>
    <message>
        <source>New data!</source>
        <translation>Neue Daten!</translation>
    </message>
    <message>
        <source>Online (%1 sec. refresh) %2</source>
        <translation>Verbunden (Aktualisierung alle %1 s) %2</translation>
    </message>
    <message>
        <source>Offline (%1 sec. refresh) %2</source>
        <translation>Keine Verbindung (Aktualisierung alle %1 s) %2</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Keine Verbindung</translation>
    </message>
    <message>
        <source>New notification!</source>
        <translation>Neue Benachrichtigung!</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Verbindung wird hergestellt…</translation>
    </message>
    <message>
        <source>Offline: %1</source>
        <translation>Keine Verbindung: %1</translation>
    </message>
    <message>
        <source>Signed in as %1, 1 notification</source>
        <translation>Angemeldet als %1, 1 Benachrichtigung</translation>
    </message>
    <message>
        <source>Signed in as %1, %2 notifications</source>
        <translation>Angemeldet als %1, %2 Benachrichtigungen</translation>
    </message>
    <message>
        <source> (%1 new)</source>
        <translation> (%1 neu)</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>Nicht angemeldet</translation>
    </message>
    <message>
        <source>Last refresh %1</source>
        <translation>Zuletzt aktualisiert %1</translation>
    </message>
    <message>
        <source>Next try %1</source>
        <translation>Nächster Versuch %1</translation>
    </message>
    <message>
        <source>Hide agent</source>
        <translation>Agent ausblenden</translation>
    </message>
    <message>
        <source>Connection state, refresh interval and last refresh</source>
        <translation>Verbindungsstatus, Aktualisierungsintervall und letzte Aktualisierung</translation>
    </message>
    <message>
        <source>Your notifications from the site; Enter opens the selected one in the browser</source>
        <translation>Ihre Benachrichtigungen von der Website; die Eingabetaste öffnet die gewählte im Browser</translation>
    </message>
    <message>
        <source>New and modified products; Enter opens the selected one in the browser</source>
        <translation>Neue und geänderte Produkte; die Eingabetaste öffnet das gewählte im Browser</translation>
    </message>
    <message>
        <source>Preferences…</source>
        <translation>Einstellungen…</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Filter the lists</source>
        <translation>Listen filtern</translation>
    </message>
    <message>
        <source>Shows only the rows that hold every word typed, in their text or sender; Escape clears it</source>
        <translation>Zeigt nur die Zeilen, die jedes eingegebene Wort im Text oder beim Absender enthalten; Escape leert das Feld</translation>
    </message>
    <message>
        <source>Mark all as read</source>
        <translation>Alle als gelesen markieren</translation>
    </message>
</context>
<context>
    <name>TLogin_Frame</name>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>The username and/or password you specified are not correct. </source>
        <translation>Der Benutzername und/oder das Passwort sind nicht korrekt. </translation>
    </message>
    <message>
        <source>You need to login with your site cretentials to view your notifications</source>
        <translation>Melden Sie sich mit Ihren Zugangsdaten der Website an, um Ihre Benachrichtigungen zu sehen</translation>
    </message>
    <message>
        <source>Signing in…</source>
        <translation>Anmeldung läuft…</translation>
    </message>
    <message>
        <source>&amp;User name:</source>
        <translation>&amp;Benutzername:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>Free online &amp;sign up</source>
        <translation>Kostenlos online &amp;registrieren</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Alt+L</source>
        <comment>the key of the Login button</comment>
        <translation>Alt+A</translation>
    </message>
</context>
<context>
    <name>T_List_Model</name>
    <message>
        <source>unread</source>
        <translation>ungelesen</translation>
    </message>
</context>
<context>
    <name>T_Notifications_Model</name>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>Date-time</source>
        <translation>Datum/Uhrzeit</translation>
    </message>
    <message>
        <source>Sender</source>
        <translation>Absender</translation>
    </message>
</context>
<context>
    <name>T_Preferences_Dialog</name>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Refresh interval</source>
        <translation>Aktualisierungsintervall</translation>
    </message>
    <message>
        <source>Refresh interval while online</source>
        <translation>Aktualisierungsintervall bei Verbindung</translation>
    </message>
    <message>
        <source>While &amp;online:</source>
        <translation>Bei &amp;Verbindung:</translation>
    </message>
    <message>
        <source>Refresh interval while offline</source>
        <translation>Aktualisierungsintervall ohne Verbindung</translation>
    </message>
    <message>
        <source>While o&amp;ffline:</source>
        <translation>&amp;Ohne Verbindung:</translation>
    </message>
    <message>
        <source>Desktop notifications</source>
        <translation>Desktop-Benachrichtigungen</translation>
    </message>
    <message>
        <source>&amp;New notification!</source>
        <translation>&amp;Neue Benachrichtigung!</translation>
    </message>
    <message>
        <source>New &amp;data!</source>
        <translation>Neue &amp;Daten!</translation>
    </message>
    <message>
        <source>Onl&amp;ine</source>
        <translation>Ve&amp;rbunden</translation>
    </message>
    <message>
        <source>Offlin&amp;e</source>
        <translation>&amp;Keine Verbindung</translation>
    </message>
    <message>
        <source>until dismissed</source>
        <translation>bis zum Schließen</translation>
    </message>
    <message>
        <source>How long a notification stays</source>
        <translation>Wie lange eine Benachrichtigung bleibt</translation>
    </message>
    <message>
        <source>&amp;Stay for:</source>
        <translation>&amp;Anzeigedauer:</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Start at &amp;login</source>
        <translation>Bei der Anmeldung &amp;starten</translation>
    </message>
    <message>
        <source>Keep the password in the desktop &amp;keyring</source>
        <translation>&amp;Passwort im Schlüsselbund der Arbeitsumgebung aufbewahren</translation>
    </message>
    <message>
        <source>Always start &amp;hidden in the notification area</source>
        <translation>Immer ver&amp;borgen im Infobereich starten</translation>
    </message>
</context>
<context>
    <name>T_RSS_Model</name>
    <message>
        <source>New/modified product</source>
        <translation>Neues/geändertes Produkt</translation>
    </message>
    <message>
        <source>Date/time</source>
        <translation>Datum/Uhrzeit</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
</context>
<context>
    <name>T_Update_Check</name>
    <message>
        <source>New version %1.%2 of Fennatrope agent available! Click to open the download page in browser!</source>
        <translation>Neue Version %1.%2 von Fennatrope agent verfügbar! Klicken Sie hier, um die Download-Seite im Browser zu öffnen!</translation>
    </message>
</context>
</TS>
