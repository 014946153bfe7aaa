<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Caption_Text</name>
    <message>
        <source>Login : </source>
        <translation>Connecté&#xa0;: </translation>
    </message>
    <message>
        <source>Logout? </source>
        <translation>Se déconnecter&#xa0;? </translation>
    </message>
    <message>
        <source>Confirm required!</source>
        <translation>Confirmation requise&#xa0;!</translation>
    </message>
    <message>
        <source>Select path to work checkout folder</source>
        <translation>Choisir le dossier de travail</translation>
    </message>
    <message>
        <source>Select path to work checkouts root folder</source>
        <translation>Choisir le dossier racine des copies de travail</translation>
    </message>
    <message>
        <source>Select the root folder for all new projects. If leave field empty then the user Document folder will be used.</source>
        <translation>Choisissez le dossier racine de tous les nouveaux projets. Si le champ reste vide, le dossier «&#xa0;Documents&#xa0;» de l’utilisateur sera utilisé.</translation>
    </message>
    <message>
        <source>Add new project</source>
        <translation>Ajouter un projet</translation>
    </message>
    <message>
        <source>Empty path. Documents folder will be used</source>
        <translation>Chemin vide. Le dossier «&#xa0;Documents&#xa0;» sera utilisé</translation>
    </message>
    <message>
        <source>Drive doesn&apos;t exist!</source>
        <translation>Le lecteur n’existe pas&#xa0;!</translation>
    </message>
    <message>
        <source>Some file are in update conflicts!</source>
        <translation>Certains fichiers sont en conflit de mise à jour&#xa0;!</translation>
    </message>
    <message>
        <source>Error connect to server repository!</source>
        <translation>Erreur de connexion au dépôt du serveur&#xa0;!</translation>
    </message>
</context>
<context>
    <name>Failure_Text</name>
    <message>
        <source>timed out</source>
        <translation>délai dépassé</translation>
    </message>
    <message>
        <source>connection refused</source>
        <translation>connexion refusée</translation>
    </message>
    <message>
        <source>host not found</source>
        <translation>hôte introuvable</translation>
    </message>
    <message>
        <source>certificate not accepted</source>
        <translation>certificat refusé</translation>
    </message>
    <message>
        <source>secure connection failed</source>
        <translation>échec de la connexion sécurisée</translation>
    </message>
    <message>
        <source>connection broken</source>
        <translation>connexion interrompue</translation>
    </message>
    <message>
        <source>reply too large</source>
        <translation>réponse trop volumineuse</translation>
    </message>
    <message>
        <source>HTTP %1</source>
        <translation>erreur HTTP %1</translation>
    </message>
    <message>
        <source>not a feed</source>
        <translation>pas un flux</translation>
    </message>
    <message>
        <source>unreadable reply</source>
        <translation>réponse illisible</translation>
    </message>
    <message>
        <source>data folder not writable</source>
        <translation>dossier de données en lecture seule</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>échec</translation>
    </message>
    <message>
        <source>%1: the sign-in cannot be kept. Free the space or fix the folder&apos;s permissions, then press Login again.</source>
        <translation>%1&#xa0;: la connexion ne peut pas être conservée. Libérez de l’espace ou corrigez les droits du dossier, puis cliquez à nouveau sur «&#xa0;Se connecter&#xa0;».</translation>
    </message>
    <message>
        <source>The site cannot be reached.</source>
        <translation>Le site est injoignable.</translation>
    </message>
    <message>
        <source>The site could not sign you in (%1).</source>
        <translation>Le site n’a pas pu vous connecter (%1).</translation>
    </message>
    <message>
        <source>The site cannot be reached (%1).</source>
        <translation>Le site est injoignable (%1).</translation>
    </message>
</context>
<context>
    <name>Ini</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>Impossible d’écrire dans %1</translation>
    </message>
</context>
<context>
    <name>Keyring</name>
    <message>
        <source>done</source>
        <translation>terminé</translation>
    </message>
    <message>
        <source>no stored password</source>
        <translation>aucun mot de passe enregistré</translation>
    </message>
    <message>
        <source>keyring locked</source>
        <translation>trousseau verrouillé</translation>
    </message>
    <message>
        <source>no Secret Service</source>
        <translation>aucun service Secret Service</translation>
    </message>
    <message>
        <source>Secret Service did not answer in time</source>
        <translation>le service Secret Service n’a pas répondu à temps</translation>
    </message>
    <message>
        <source>Secret Service refused</source>
        <translation>le service Secret Service a refusé</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
</context>
<context>
    <name>News</name>
    <message>
        <source>and %1 more</source>
        <translation>et %1 de plus</translation>
    </message>
    <message>
        <source>1 new notification</source>
        <translation>1 nouvelle notification</translation>
    </message>
    <message>
        <source>%1 new notifications</source>
        <translation>%1 nouvelles notifications</translation>
    </message>
    <message>
        <source>1 notification changed</source>
        <translation>1 notification modifiée</translation>
    </message>
    <message>
        <source>%1 notifications changed</source>
        <translation>%1 notifications modifiées</translation>
    </message>
    <message>
        <source>No notifications</source>
        <translation>Aucune notification</translation>
    </message>
    <message>
        <source>1 notification, none new</source>
        <translation>1 notification, aucune nouvelle</translation>
    </message>
    <message>
        <source>%1 notifications, none new</source>
        <translation>%1 notifications, aucune nouvelle</translation>
    </message>
    <message>
        <source>1 new or changed product</source>
        <translation>1 produit nouveau ou modifié</translation>
    </message>
    <message>
        <source>%1 new or changed products</source>
        <translation>%1 produits nouveaux ou modifiés</translation>
    </message>
    <message>
        <source>No products</source>
        <translation>Aucun produit</translation>
    </message>
    <message>
        <source>1 product, none new</source>
        <translation>1 produit, aucun nouveau</translation>
    </message>
    <message>
        <source>%1 products, none new</source>
        <translation>%1 produits, aucun nouveau</translation>
    </message>
</context>
<context>
    <name>TAPI_Wrapper_DataModule</name>
    <message>
        <source>Wrong API version.<byte value="xd"/>
 Local version is %1, and site version is %2.</source>
        <translation>Version de l’API incorrecte.<byte value="xd"/>
 La version locale est %1, celle du site est %2.</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Crédits</translation>
    </message>
    <message>
        <source>Inforrmation</source>
        <translation>Informations</translation>
    </message>
    <message>
        <source>Path to configuration file:</source>
        <translation>Chemin du fichier de configuration&#xa0;:</translation>
    </message>
    <message>
        <source>Path to configuration file</source>
        <translation>Chemin du fichier de configuration</translation>
    </message>
    <message>
        <source>Copyright (c) 2026 the Fennatrope agent authors</source>
        <translation>Copyright (c) 2026 les auteurs de Fennatrope agent</translation>
    </message>
    <message>
        <source>Opens the site in the browser</source>
        <translation>Ouvre le site dans le navigateur</translation>
    </message>
    <message>
        <source>Opens the download site in the browser</source>
        <translation>Ouvre le site de téléchargement dans le navigateur</translation>
    </message>
    <message>
        <source>Opens the documentation in the browser</source>
        <translation>Ouvre la documentation dans le navigateur</translation>
    </message>
    <message>
        <source>Opens the download page in the browser</source>
        <translation>Ouvre la page de téléchargement dans le navigateur</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Version&#xa0;: %1</translation>
    </message>
    <message>
        <source>Singleton error happened</source>
        <translation>Une erreur d’instance unique s’est produite</translation>
    </message>
    <message>
        <source>Version is up-to-date</source>
        <translation>La version est à jour</translation>
    </message>
    <message>
        <source>Failed to connect to site!</source>
        <translation>Échec de la connexion au site&#xa0;!</translation>
    </message>
</context>
<context>
    <name>TExtTrayIcon</name>
    <message>
        <source>Show agent</source>
        <translation>Afficher l’agent</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
</context>
<context>
    <name>TFennatropeAgentMain_Form</name>
    <message>
        <source>Connecting to %1…</source>
        <translation>Connexion à %1…</translation>
    </message>
    <message>
        <source>Your password is kept in the desktop keyring, which is locked or not available. Enter the password to sign in.</source>
        <translation>Votre mot de passe est conservé dans le trousseau du bureau, qui est verrouillé ou indisponible. Saisissez le mot de passe pour vous connecter.</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>Impossible d’écrire dans %1</translation>
    </message>
    <message>
        <source>The password could not be moved to the desktop keyring (%1); nothing was changed.</source>
        <translation>Le mot de passe n’a pas pu être déplacé dans le trousseau du bureau (%1)&#xa0;; rien n’a été modifié.</translation>
    </message>
    <message>
        <source>The password could not be moved out of the desktop keyring (%1); nothing was changed.</source>
        <translation>Le mot de passe n’a pas pu être retiré du trousseau du bureau (%1)&#xa0;; rien n’a été modifié.</translation>
    </message>
    <message>
        <source>A copy of the password stayed in the desktop keyring (%1).</source>
        <translation>Une copie du mot de passe est restée dans le trousseau du bureau (%1).</translation>
    </message>
    <message>
        <source>Show agent</source>
        <translation>Afficher l’agent</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Se déconnecter</translation>
    </message>
    <message>
        <source>Full_Exit_A</source>
        <translation>Quitter complètement</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Réduire</translation>
    </message>
    <message>
        <source>Refresh now</source>
        <translation>Actualiser maintenant</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Démarrer à l’ouverture de session</translation>
    </message>
    <message>
        <source>Keep the password in the desktop keyring</source>
        <translation>Conserver le mot de passe dans le trousseau du bureau</translation>
    </message>
    <message>
        <source>Preferences…</source>
        <translation>Préférences…</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Products feed</source>
        <translation>Flux des produits</translation>
    </message>
    <message>
        <source>Filter the lists</source>
        <translation>Filtrer les listes</translation>
    </message>
    <message>
        <source>Shows only the rows that hold every word typed, in their text or sender; Escape clears it</source>
        <translation>N’affiche que les lignes qui contiennent chaque mot saisi, dans leur texte ou leur expéditeur&#xa0;; Échap vide le champ</translation>
    </message>
    <message>
        <source>Connection state, refresh interval and last refresh</source>
        <translation>État de la connexion, intervalle d’actualisation et dernière actualisation</translation>
    </message>
    <message>
        <source>Your notifications from the site; Enter opens the selected one in the browser</source>
        <translation>Vos notifications du site&#xa0;; Entrée ouvre celle sélectionnée dans le navigateur</translation>
    </message>
    <message>
        <source>New and modified products; Enter opens the selected one in the browser</source>
        <translation>Produits nouveaux et modifiés&#xa0;; Entrée ouvre celui sélectionné dans le navigateur</translation>
    </message>
    <message>
        <source>New data!</source>
        <translation>Nouvelles données&#xa0;!</translation>
    </message>
    <message>
        <source>Online (%1 sec. refresh) %2</source>
        <translation>En ligne (actualisation toutes les %1 s) %2</translation>
    </message>
    <message>
        <source>Offline (%1 sec. refresh) %2</source>
        <translation>Hors ligne (actualisation toutes les %1 s) %2</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>En ligne</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Hors ligne</translation>
    </message>
    <message>
        <source>New notification!</source>
        <translation>Nouvelle notification&#xa0;!</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Connexion…</translation>
    </message>
    <message>
        <source>Offline: %1</source>
        <translation>Hors ligne&#xa0;: %1</translation>
    </message>
    <message>
        <source>Signed in as %1, 1 notification</source>
        <translation>Connecté en tant que %1, 1 notification</translation>
    </message>
    <message>
        <source>Signed in as %1, %2 notifications</source>
        <translation>Connecté en tant que %1, %2 notifications</translation>
    </message>
    <message>
        <source> (%1 new)</source>
        <translation> (nouvelles&#xa0;: %1)</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>Last refresh %1</source>
        <translation>Dernière actualisation&#xa0;: %1</translation>
    </message>
    <message>
        <source>Next try %1</source>
        <translation>Prochain essai&#xa0;: %1</translation>
    </message>
    <message>
        <source>Hide agent</source>
        <translation>Masquer l’agent</translation>
    </message>
    <message>
        <source>Mark all as read</source>
        <translation>Tout marquer comme lu</translation>
    </message>
</context>
<context>
    <name>TLogin_Frame</name>
    <message>
        <source>&amp;User name:</source>
        <translation>Nom d’&amp;utilisateur&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Mot de passe&#xa0;:</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Free online &amp;sign up</source>
        <translation>&amp;Inscription gratuite en ligne</translation>
    </message>
    <message>
        <source>The username and/or password you specified are not correct. </source>
        <translation>Le nom d’utilisateur et/ou le mot de passe saisis sont incorrects. </translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Nom d’utilisateur</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>You need to login with your site cretentials to view your notifications</source>
        <translation>Connectez-vous avec vos identifiants du site pour voir vos notifications</translation>
    </message>
    <message>
        <source>Signing in…</source>
        <translation>Connexion en cours…</translation>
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
        <translation>non lu</translation>
    </message>
</context>
<context>
    <name>T_Notifications_Model</name>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Date-time</source>
        <translation>Date/heure</translation>
    </message>
    <message>
        <source>Sender</source>
        <translation>Expéditeur</translation>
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
        <translation>Préférences</translation>
    </message>
    <message>
        <source>Refresh interval</source>
        <translation>Intervalle d’actualisation</translation>
    </message>
    <message>
        <source>Refresh interval while online</source>
        <translation>Intervalle d’actualisation en ligne</translation>
    </message>
    <message>
        <source>While &amp;online:</source>
        <translation>&amp;En ligne&#xa0;:</translation>
    </message>
    <message>
        <source>Refresh interval while offline</source>
        <translation>Intervalle d’actualisation hors ligne</translation>
    </message>
    <message>
        <source>While o&amp;ffline:</source>
        <translation>&amp;Hors ligne&#xa0;:</translation>
    </message>
    <message>
        <source>Desktop notifications</source>
        <translation>Notifications du bureau</translation>
    </message>
    <message>
        <source>&amp;New notification!</source>
        <translation>&amp;Nouvelle notification&#xa0;!</translation>
    </message>
    <message>
        <source>New &amp;data!</source>
        <translation>Nouvelles &amp;données&#xa0;!</translation>
    </message>
    <message>
        <source>Onl&amp;ine</source>
        <translation>En l&amp;igne</translation>
    </message>
    <message>
        <source>Offlin&amp;e</source>
        <translation>Hors &amp;ligne</translation>
    </message>
    <message>
        <source>until dismissed</source>
        <translation>jusqu’à fermeture</translation>
    </message>
    <message>
        <source>How long a notification stays</source>
        <translation>Durée d’affichage d’une notification</translation>
    </message>
    <message>
        <source>&amp;Stay for:</source>
        <translation>Durée d’a&amp;ffichage&#xa0;:</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrage</translation>
    </message>
    <message>
        <source>Start at &amp;login</source>
        <translation>Démarrer à l’&amp;ouverture de session</translation>
    </message>
    <message>
        <source>Keep the password in the desktop &amp;keyring</source>
        <translation>Conserver le mot de passe dans le &amp;trousseau du bureau</translation>
    </message>
    <message>
        <source>Always start &amp;hidden in the notification area</source>
        <translation>Toujours démarrer &amp;masqué dans la zone de notification</translation>
    </message>
</context>
<context>
    <name>T_RSS_Model</name>
    <message>
        <source>New/modified product</source>
        <translation>Produit nouveau/modifié</translation>
    </message>
    <message>
        <source>Date/time</source>
        <translation>Date/heure</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
</context>
<context>
    <name>T_Update_Check</name>
    <message>
        <source>New version %1.%2 of Fennatrope agent available! Click to open the download page in browser!</source>
        <translation>Nouvelle version %1.%2 de Fennatrope agent disponible&#xa0;! Cliquez pour ouvrir la page de téléchargement dans le navigateur&#xa0;!</translation>
    </message>
</context>
</TS>
