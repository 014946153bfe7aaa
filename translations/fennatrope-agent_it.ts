<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>Caption_Text</name>
    <message>
        <source>Login : </source>
        <translation>Utente connesso: </translation>
    </message>
    <message>
        <source>Logout? </source>
        <translation>Disconnettersi? </translation>
    </message>
    <message>
        <source>Confirm required!</source>
        <translation>Conferma richiesta!</translation>
    </message>
    <message>
        <source>Select path to work checkout folder</source>
        <translation>Seleziona la cartella di lavoro</translation>
    </message>
    <message>
        <source>Select path to work checkouts root folder</source>
        <translation>Seleziona la cartella radice delle copie di lavoro</translation>
    </message>
    <message>
        <source>Select the root folder for all new projects. If leave field empty then the user Document folder will be used.</source>
        <translation>Seleziona la cartella radice di tutti i nuovi progetti. Se il campo resta vuoto, verrà usata la cartella «Documenti» dell’utente.</translation>
    </message>
    <message>
        <source>Add new project</source>
        <translation>Aggiungi un progetto</translation>
    </message>
    <message>
        <source>Empty path. Documents folder will be used</source>
        <translation>Percorso vuoto. Verrà usata la cartella «Documenti»</translation>
    </message>
    <message>
        <source>Drive doesn&apos;t exist!</source>
        <translation>L’unità non esiste!</translation>
    </message>
    <message>
        <source>Some file are in update conflicts!</source>
        <translation>Alcuni file sono in conflitto di aggiornamento!</translation>
    </message>
    <message>
        <source>Error connect to server repository!</source>
        <translation>Errore di connessione al repository del server!</translation>
    </message>
</context>
<context>
    <name>Failure_Text</name>
    <message>
        <source>timed out</source>
        <translation>tempo scaduto</translation>
    </message>
    <message>
        <source>connection refused</source>
        <translation>connessione rifiutata</translation>
    </message>
    <message>
        <source>host not found</source>
        <translation>host non trovato</translation>
    </message>
    <message>
        <source>certificate not accepted</source>
        <translation>certificato non accettato</translation>
    </message>
    <message>
        <source>secure connection failed</source>
        <translation>connessione sicura non riuscita</translation>
    </message>
    <message>
        <source>connection broken</source>
        <translation>connessione interrotta</translation>
    </message>
    <message>
        <source>reply too large</source>
        <translation>risposta troppo grande</translation>
    </message>
    <message>
        <source>HTTP %1</source>
        <translation>errore HTTP %1</translation>
    </message>
    <message>
        <source>not a feed</source>
        <translation>non è un feed</translation>
    </message>
    <message>
        <source>unreadable reply</source>
        <translation>risposta illeggibile</translation>
    </message>
    <message>
        <source>data folder not writable</source>
        <translation>cartella dei dati non scrivibile</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>non riuscito</translation>
    </message>
    <message>
        <source>%1: the sign-in cannot be kept. Free the space or fix the folder&apos;s permissions, then press Login again.</source>
        <translation>%1: impossibile conservare l’accesso. Libera spazio o correggi i permessi della cartella, poi premi di nuovo «Accedi».</translation>
    </message>
    <message>
        <source>The site cannot be reached.</source>
        <translation>Il sito non è raggiungibile.</translation>
    </message>
    <message>
        <source>The site could not sign you in (%1).</source>
        <translation>Il sito non è riuscito a farti accedere (%1).</translation>
    </message>
    <message>
        <source>The site cannot be reached (%1).</source>
        <translation>Il sito non è raggiungibile (%1).</translation>
    </message>
</context>
<context>
    <name>Ini</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>Impossibile scrivere in %1</translation>
    </message>
</context>
<context>
    <name>Keyring</name>
    <message>
        <source>done</source>
        <translation>fatto</translation>
    </message>
    <message>
        <source>no stored password</source>
        <translation>nessuna password memorizzata</translation>
    </message>
    <message>
        <source>keyring locked</source>
        <translation>portachiavi bloccato</translation>
    </message>
    <message>
        <source>no Secret Service</source>
        <translation>nessun servizio Secret Service</translation>
    </message>
    <message>
        <source>Secret Service did not answer in time</source>
        <translation>il servizio Secret Service non ha risposto in tempo</translation>
    </message>
    <message>
        <source>Secret Service refused</source>
        <translation>il servizio Secret Service ha rifiutato</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>sconosciuto</translation>
    </message>
</context>
<context>
    <name>News</name>
    <message>
        <source>and %1 more</source>
        <translation>e %1 in più</translation>
    </message>
    <message>
        <source>1 new notification</source>
        <translation>1 nuova notifica</translation>
    </message>
    <message>
        <source>%1 new notifications</source>
        <translation>%1 nuove notifiche</translation>
    </message>
    <message>
        <source>1 notification changed</source>
        <translation>1 notifica modificata</translation>
    </message>
    <message>
        <source>%1 notifications changed</source>
        <translation>%1 notifiche modificate</translation>
    </message>
    <message>
        <source>No notifications</source>
        <translation>Nessuna notifica</translation>
    </message>
    <message>
        <source>1 notification, none new</source>
        <translation>1 notifica, nessuna nuova</translation>
    </message>
    <message>
        <source>%1 notifications, none new</source>
        <translation>%1 notifiche, nessuna nuova</translation>
    </message>
    <message>
        <source>1 new or changed product</source>
        <translation>1 prodotto nuovo o modificato</translation>
    </message>
    <message>
        <source>%1 new or changed products</source>
        <translation>%1 prodotti nuovi o modificati</translation>
    </message>
    <message>
        <source>No products</source>
        <translation>Nessun prodotto</translation>
    </message>
    <message>
        <source>1 product, none new</source>
        <translation>1 prodotto, nessuno nuovo</translation>
    </message>
    <message>
        <source>%1 products, none new</source>
        <translation>%1 prodotti, nessuno nuovo</translation>
    </message>
</context>
<context>
    <name>TAPI_Wrapper_DataModule</name>
    <message>
        <source>Wrong API version.<byte value="xd"/>
 Local version is %1, and site version is %2.</source>
        <translation>Versione dell’API errata.<byte value="xd"/>
 La versione locale è %1, quella del sito è %2.</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Riconoscimenti</translation>
    </message>
    <message>
        <source>Inforrmation</source>
        <translation>Dettagli</translation>
    </message>
    <message>
        <source>Path to configuration file:</source>
        <translation>Percorso del file di configurazione:</translation>
    </message>
    <message>
        <source>Path to configuration file</source>
        <translation>Percorso del file di configurazione</translation>
    </message>
    <message>
        <source>Copyright (c) 2026 the Fennatrope agent authors</source>
        <translation>Copyright (c) 2026 gli autori di Fennatrope agent</translation>
    </message>
    <message>
        <source>Opens the site in the browser</source>
        <translation>Apre il sito nel browser</translation>
    </message>
    <message>
        <source>Opens the download site in the browser</source>
        <translation>Apre il sito di download nel browser</translation>
    </message>
    <message>
        <source>Opens the documentation in the browser</source>
        <translation>Apre la documentazione nel browser</translation>
    </message>
    <message>
        <source>Opens the download page in the browser</source>
        <translation>Apre la pagina di download nel browser</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Versione: %1</translation>
    </message>
    <message>
        <source>Singleton error happened</source>
        <translation>Si è verificato un errore di istanza singola</translation>
    </message>
    <message>
        <source>Version is up-to-date</source>
        <translation>La versione è aggiornata</translation>
    </message>
    <message>
        <source>Failed to connect to site!</source>
        <translation>Connessione al sito non riuscita!</translation>
    </message>
</context>
<context>
    <name>TExtTrayIcon</name>
    <message>
        <source>Show agent</source>
        <translation>Mostra l’agente</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Apri</translation>
    </message>
</context>
<context>
    <name>TFennatropeAgentMain_Form</name>
    <message>
        <source>Connecting to %1…</source>
        <translation>Connessione a %1…</translation>
    </message>
    <message>
        <source>Your password is kept in the desktop keyring, which is locked or not available. Enter the password to sign in.</source>
        <translation>La password è conservata nel portachiavi del desktop, che è bloccato o non disponibile. Inserisci la password per accedere.</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 di %2</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>Impossibile scrivere in %1</translation>
    </message>
    <message>
        <source>The password could not be moved to the desktop keyring (%1); nothing was changed.</source>
        <translation>Impossibile spostare la password nel portachiavi del desktop (%1); non è stato modificato nulla.</translation>
    </message>
    <message>
        <source>The password could not be moved out of the desktop keyring (%1); nothing was changed.</source>
        <translation>Impossibile togliere la password dal portachiavi del desktop (%1); non è stato modificato nulla.</translation>
    </message>
    <message>
        <source>A copy of the password stayed in the desktop keyring (%1).</source>
        <translation>Una copia della password è rimasta nel portachiavi del desktop (%1).</translation>
    </message>
    <message>
        <source>Show agent</source>
        <translation>Mostra l’agente</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Disconnetti</translation>
    </message>
    <message>
        <source>Full_Exit_A</source>
        <translation>Esci completamente</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Riduci a icona</translation>
    </message>
    <message>
        <source>Refresh now</source>
        <translation>Aggiorna ora</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Avvia all’accesso</translation>
    </message>
    <message>
        <source>Keep the password in the desktop keyring</source>
        <translation>Conserva la password nel portachiavi del desktop</translation>
    </message>
    <message>
        <source>Preferences…</source>
        <translation>Preferenze…</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aiuto</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Notifiche</translation>
    </message>
    <message>
        <source>Products feed</source>
        <translation>Feed dei prodotti</translation>
    </message>
    <message>
        <source>Filter the lists</source>
        <translation>Filtra gli elenchi</translation>
    </message>
    <message>
        <source>Shows only the rows that hold every word typed, in their text or sender; Escape clears it</source>
        <translation>Mostra solo le righe che contengono ogni parola digitata, nel testo o nel mittente; Esc lo svuota</translation>
    </message>
    <message>
        <source>Connection state, refresh interval and last refresh</source>
        <translation>Stato della connessione, intervallo di aggiornamento e ultimo aggiornamento</translation>
    </message>
    <message>
        <source>Your notifications from the site; Enter opens the selected one in the browser</source>
        <translation>Le tue notifiche dal sito; Invio apre quella selezionata nel browser</translation>
    </message>
    <message>
        <source>New and modified products; Enter opens the selected one in the browser</source>
        <translation>Prodotti nuovi e modificati; Invio apre quello selezionato nel browser</translation>
    </message>
    <message>
        <source>New data!</source>
        <translation>Nuovi dati!</translation>
    </message>
    <message>
        <source>Online (%1 sec. refresh) %2</source>
        <translation>Connesso (aggiornamento ogni %1 s) %2</translation>
    </message>
    <message>
        <source>Offline (%1 sec. refresh) %2</source>
        <translation>Disconnesso (aggiornamento ogni %1 s) %2</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>Connesso</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Disconnesso</translation>
    </message>
    <message>
        <source>New notification!</source>
        <translation>Nuova notifica!</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Connessione…</translation>
    </message>
    <message>
        <source>Offline: %1</source>
        <translation>Disconnesso: %1</translation>
    </message>
    <message>
        <source>Signed in as %1, 1 notification</source>
        <translation>Accesso effettuato come %1, 1 notifica</translation>
    </message>
    <message>
        <source>Signed in as %1, %2 notifications</source>
        <translation>Accesso effettuato come %1, %2 notifiche</translation>
    </message>
    <message>
        <source> (%1 new)</source>
        <translation> (nuove: %1)</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>Accesso non effettuato</translation>
    </message>
    <message>
        <source>Last refresh %1</source>
        <translation>Ultimo aggiornamento: %1</translation>
    </message>
    <message>
        <source>Next try %1</source>
        <translation>Prossimo tentativo: %1</translation>
    </message>
    <message>
        <source>Hide agent</source>
        <translation>Nascondi l’agente</translation>
    </message>
    <message>
        <source>Mark all as read</source>
        <translation>Segna tutto come letto</translation>
    </message>
</context>
<context>
    <name>TLogin_Frame</name>
    <message>
        <source>&amp;User name:</source>
        <translation>&amp;Nome utente:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Password:</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Accedi</translation>
    </message>
    <message>
        <source>Free online &amp;sign up</source>
        <translation>&amp;Registrazione gratuita online</translation>
    </message>
    <message>
        <source>The username and/or password you specified are not correct. </source>
        <translation>Il nome utente e/o la password non sono corretti. </translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Nome utente</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>You need to login with your site cretentials to view your notifications</source>
        <translation>Accedi con le credenziali del sito per vedere le tue notifiche</translation>
    </message>
    <message>
        <source>Signing in…</source>
        <translation>Accesso in corso…</translation>
    </message>
    <message>
        <source>Alt+L</source>
        <comment>the key of the Login button</comment>
        <translation>Alt+C</translation>
    </message>
</context>
<context>
    <name>T_List_Model</name>
    <message>
        <source>unread</source>
        <translation>non letto</translation>
    </message>
</context>
<context>
    <name>T_Notifications_Model</name>
    <message>
        <source>Message</source>
        <translation>Messaggio</translation>
    </message>
    <message>
        <source>Date-time</source>
        <translation>Data/ora</translation>
    </message>
    <message>
        <source>Sender</source>
        <translation>Mittente</translation>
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
        <translation>Preferenze</translation>
    </message>
    <message>
        <source>Refresh interval</source>
        <translation>Intervallo di aggiornamento</translation>
    </message>
    <message>
        <source>Refresh interval while online</source>
        <translation>Intervallo di aggiornamento da connesso</translation>
    </message>
    <message>
        <source>While &amp;online:</source>
        <translation>Da &amp;connesso:</translation>
    </message>
    <message>
        <source>Refresh interval while offline</source>
        <translation>Intervallo di aggiornamento da disconnesso</translation>
    </message>
    <message>
        <source>While o&amp;ffline:</source>
        <translation>Da &amp;disconnesso:</translation>
    </message>
    <message>
        <source>Desktop notifications</source>
        <translation>Notifiche del desktop</translation>
    </message>
    <message>
        <source>&amp;New notification!</source>
        <translation>&amp;Nuova notifica!</translation>
    </message>
    <message>
        <source>New &amp;data!</source>
        <translation>Nuovi da&amp;ti!</translation>
    </message>
    <message>
        <source>Onl&amp;ine</source>
        <translation>Conn&amp;esso</translation>
    </message>
    <message>
        <source>Offlin&amp;e</source>
        <translation>D&amp;isconnesso</translation>
    </message>
    <message>
        <source>until dismissed</source>
        <translation>fino alla chiusura</translation>
    </message>
    <message>
        <source>How long a notification stays</source>
        <translation>Quanto a lungo resta una notifica</translation>
    </message>
    <message>
        <source>&amp;Stay for:</source>
        <translation>&amp;Mostra per:</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Avvio</translation>
    </message>
    <message>
        <source>Start at &amp;login</source>
        <translation>Avvia all’&amp;accesso</translation>
    </message>
    <message>
        <source>Keep the password in the desktop &amp;keyring</source>
        <translation>Conserva la password nel &amp;portachiavi del desktop</translation>
    </message>
    <message>
        <source>Always start &amp;hidden in the notification area</source>
        <translation>Avvia sempre nasc&amp;osto nell’area di notifica</translation>
    </message>
</context>
<context>
    <name>T_RSS_Model</name>
    <message>
        <source>New/modified product</source>
        <translation>Prodotto nuovo/modificato</translation>
    </message>
    <message>
        <source>Date/time</source>
        <translation>Data/ora</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descrizione</translation>
    </message>
</context>
<context>
    <name>T_Update_Check</name>
    <message>
        <source>New version %1.%2 of Fennatrope agent available! Click to open the download page in browser!</source>
        <translation>Nuova versione %1.%2 di Fennatrope agent disponibile! Fai clic per aprire la pagina di download nel browser!</translation>
    </message>
</context>
</TS>
