<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>Caption_Text</name>
    <message>
        <source>Login : </source>
        <translation>Sesión iniciada: </translation>
    </message>
    <message>
        <source>Logout? </source>
        <translation>¿Cerrar la sesión? </translation>
    </message>
    <message>
        <source>Confirm required!</source>
        <translation>¡Se requiere confirmación!</translation>
    </message>
    <message>
        <source>Select path to work checkout folder</source>
        <translation>Seleccione la carpeta de trabajo</translation>
    </message>
    <message>
        <source>Select path to work checkouts root folder</source>
        <translation>Seleccione la carpeta raíz de las copias de trabajo</translation>
    </message>
    <message>
        <source>Select the root folder for all new projects. If leave field empty then the user Document folder will be used.</source>
        <translation>Seleccione la carpeta raíz de todos los proyectos nuevos. Si deja el campo vacío, se usará la carpeta «Documentos» del usuario.</translation>
    </message>
    <message>
        <source>Add new project</source>
        <translation>Añadir un proyecto</translation>
    </message>
    <message>
        <source>Empty path. Documents folder will be used</source>
        <translation>Ruta vacía. Se usará la carpeta «Documentos»</translation>
    </message>
    <message>
        <source>Drive doesn&apos;t exist!</source>
        <translation>¡La unidad no existe!</translation>
    </message>
    <message>
        <source>Some file are in update conflicts!</source>
        <translation>¡Algunos archivos tienen conflictos de actualización!</translation>
    </message>
    <message>
        <source>Error connect to server repository!</source>
        <translation>¡Error al conectar con el repositorio del servidor!</translation>
    </message>
</context>
<context>
    <name>Failure_Text</name>
    <message>
        <source>timed out</source>
        <translation>tiempo de espera agotado</translation>
    </message>
    <message>
        <source>connection refused</source>
        <translation>conexión rechazada</translation>
    </message>
    <message>
        <source>host not found</source>
        <translation>servidor no encontrado</translation>
    </message>
    <message>
        <source>certificate not accepted</source>
        <translation>certificado no aceptado</translation>
    </message>
    <message>
        <source>secure connection failed</source>
        <translation>falló la conexión segura</translation>
    </message>
    <message>
        <source>connection broken</source>
        <translation>conexión interrumpida</translation>
    </message>
    <message>
        <source>reply too large</source>
        <translation>respuesta demasiado grande</translation>
    </message>
    <message>
        <source>HTTP %1</source>
        <translation>error HTTP %1</translation>
    </message>
    <message>
        <source>not a feed</source>
        <translation>no es una fuente</translation>
    </message>
    <message>
        <source>unreadable reply</source>
        <translation>respuesta ilegible</translation>
    </message>
    <message>
        <source>data folder not writable</source>
        <translation>carpeta de datos sin permiso de escritura</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>error</translation>
    </message>
    <message>
        <source>%1: the sign-in cannot be kept. Free the space or fix the folder&apos;s permissions, then press Login again.</source>
        <translation>%1: no se puede guardar el inicio de sesión. Libere espacio o corrija los permisos de la carpeta y pulse de nuevo «Iniciar sesión».</translation>
    </message>
    <message>
        <source>The site cannot be reached.</source>
        <translation>No se puede acceder al sitio.</translation>
    </message>
    <message>
        <source>The site could not sign you in (%1).</source>
        <translation>El sitio no pudo iniciar su sesión (%1).</translation>
    </message>
    <message>
        <source>The site cannot be reached (%1).</source>
        <translation>No se puede acceder al sitio (%1).</translation>
    </message>
</context>
<context>
    <name>Ini</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>No se puede escribir en %1</translation>
    </message>
</context>
<context>
    <name>Keyring</name>
    <message>
        <source>done</source>
        <translation>hecho</translation>
    </message>
    <message>
        <source>no stored password</source>
        <translation>no hay ninguna contraseña guardada</translation>
    </message>
    <message>
        <source>keyring locked</source>
        <translation>depósito de claves bloqueado</translation>
    </message>
    <message>
        <source>no Secret Service</source>
        <translation>no hay ningún servicio Secret Service</translation>
    </message>
    <message>
        <source>Secret Service did not answer in time</source>
        <translation>el servicio Secret Service no respondió a tiempo</translation>
    </message>
    <message>
        <source>Secret Service refused</source>
        <translation>el servicio Secret Service lo rechazó</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>desconocido</translation>
    </message>
</context>
<context>
    <name>News</name>
    <message>
        <source>and %1 more</source>
        <translation>y %1 más</translation>
    </message>
    <message>
        <source>1 new notification</source>
        <translation>1 notificación nueva</translation>
    </message>
    <message>
        <source>%1 new notifications</source>
        <translation>%1 notificaciones nuevas</translation>
    </message>
    <message>
        <source>1 notification changed</source>
        <translation>1 notificación modificada</translation>
    </message>
    <message>
        <source>%1 notifications changed</source>
        <translation>%1 notificaciones modificadas</translation>
    </message>
    <message>
        <source>No notifications</source>
        <translation>Ninguna notificación</translation>
    </message>
    <message>
        <source>1 notification, none new</source>
        <translation>1 notificación, ninguna nueva</translation>
    </message>
    <message>
        <source>%1 notifications, none new</source>
        <translation>%1 notificaciones, ninguna nueva</translation>
    </message>
    <message>
        <source>1 new or changed product</source>
        <translation>1 producto nuevo o modificado</translation>
    </message>
    <message>
        <source>%1 new or changed products</source>
        <translation>%1 productos nuevos o modificados</translation>
    </message>
    <message>
        <source>No products</source>
        <translation>Ningún producto</translation>
    </message>
    <message>
        <source>1 product, none new</source>
        <translation>1 producto, ninguno nuevo</translation>
    </message>
    <message>
        <source>%1 products, none new</source>
        <translation>%1 productos, ninguno nuevo</translation>
    </message>
</context>
<context>
    <name>TAPI_Wrapper_DataModule</name>
    <message>
        <source>Wrong API version.<byte value="xd"/>
 Local version is %1, and site version is %2.</source>
        <translation>Versión de la API incorrecta.<byte value="xd"/>
 La versión local es %1 y la del sitio es %2.</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Créditos</translation>
    </message>
    <message>
        <source>Inforrmation</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Path to configuration file:</source>
        <translation>Ruta del archivo de configuración:</translation>
    </message>
    <message>
        <source>Path to configuration file</source>
        <translation>Ruta del archivo de configuración</translation>
    </message>
    <message>
        <source>Copyright (c) 2026 the Fennatrope agent authors</source>
        <translation>Copyright (c) 2026 los autores de Fennatrope agent</translation>
    </message>
    <message>
        <source>Opens the site in the browser</source>
        <translation>Abre el sitio en el navegador</translation>
    </message>
    <message>
        <source>Opens the download site in the browser</source>
        <translation>Abre el sitio de descargas en el navegador</translation>
    </message>
    <message>
        <source>Opens the documentation in the browser</source>
        <translation>Abre la documentación en el navegador</translation>
    </message>
    <message>
        <source>Opens the download page in the browser</source>
        <translation>Abre la página de descargas en el navegador</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Versión: %1</translation>
    </message>
    <message>
        <source>Singleton error happened</source>
        <translation>Se produjo un error de instancia única</translation>
    </message>
    <message>
        <source>Version is up-to-date</source>
        <translation>La versión está actualizada</translation>
    </message>
    <message>
        <source>Failed to connect to site!</source>
        <translation>¡No se pudo conectar con el sitio!</translation>
    </message>
</context>
<context>
    <name>TExtTrayIcon</name>
    <message>
        <source>Show agent</source>
        <translation>Mostrar el agente</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
</context>
<context>
    <name>TFennatropeAgentMain_Form</name>
    <message>
        <source>Connecting to %1…</source>
        <translation>Conectando con %1…</translation>
    </message>
    <message>
        <source>Your password is kept in the desktop keyring, which is locked or not available. Enter the password to sign in.</source>
        <translation>Su contraseña se guarda en el depósito de claves del escritorio, que está bloqueado o no disponible. Introduzca la contraseña para iniciar sesión.</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>No se puede escribir en %1</translation>
    </message>
    <message>
        <source>The password could not be moved to the desktop keyring (%1); nothing was changed.</source>
        <translation>No se pudo mover la contraseña al depósito de claves del escritorio (%1); no se ha cambiado nada.</translation>
    </message>
    <message>
        <source>The password could not be moved out of the desktop keyring (%1); nothing was changed.</source>
        <translation>No se pudo sacar la contraseña del depósito de claves del escritorio (%1); no se ha cambiado nada.</translation>
    </message>
    <message>
        <source>A copy of the password stayed in the desktop keyring (%1).</source>
        <translation>Quedó una copia de la contraseña en el depósito de claves del escritorio (%1).</translation>
    </message>
    <message>
        <source>Show agent</source>
        <translation>Mostrar el agente</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Cerrar la sesión</translation>
    </message>
    <message>
        <source>Full_Exit_A</source>
        <translation>Salir por completo</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimizar</translation>
    </message>
    <message>
        <source>Refresh now</source>
        <translation>Actualizar ahora</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Ejecutar al iniciar sesión</translation>
    </message>
    <message>
        <source>Keep the password in the desktop keyring</source>
        <translation>Guardar la contraseña en el depósito de claves del escritorio</translation>
    </message>
    <message>
        <source>Preferences…</source>
        <translation>Preferencias…</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Ay&amp;uda</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Notificaciones</translation>
    </message>
    <message>
        <source>Products feed</source>
        <translation>Fuente de productos</translation>
    </message>
    <message>
        <source>Filter the lists</source>
        <translation>Filtrar las listas</translation>
    </message>
    <message>
        <source>Shows only the rows that hold every word typed, in their text or sender; Escape clears it</source>
        <translation>Muestra solo las filas que contienen todas las palabras escritas, en su texto o su remitente; Escape lo vacía</translation>
    </message>
    <message>
        <source>Connection state, refresh interval and last refresh</source>
        <translation>Estado de la conexión, intervalo de actualización y última actualización</translation>
    </message>
    <message>
        <source>Your notifications from the site; Enter opens the selected one in the browser</source>
        <translation>Sus notificaciones del sitio; Intro abre la seleccionada en el navegador</translation>
    </message>
    <message>
        <source>New and modified products; Enter opens the selected one in the browser</source>
        <translation>Productos nuevos y modificados; Intro abre el seleccionado en el navegador</translation>
    </message>
    <message>
        <source>New data!</source>
        <translation>¡Datos nuevos!</translation>
    </message>
    <message>
        <source>Online (%1 sec. refresh) %2</source>
        <translation>Conectado (actualización cada %1 s) %2</translation>
    </message>
    <message>
        <source>Offline (%1 sec. refresh) %2</source>
        <translation>Sin conexión (actualización cada %1 s) %2</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>Conectado</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Sin conexión</translation>
    </message>
    <message>
        <source>New notification!</source>
        <translation>¡Nueva notificación!</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Conectando…</translation>
    </message>
    <message>
        <source>Offline: %1</source>
        <translation>Sin conexión: %1</translation>
    </message>
    <message>
        <source>Signed in as %1, 1 notification</source>
        <translation>Sesión iniciada como %1, 1 notificación</translation>
    </message>
    <message>
        <source>Signed in as %1, %2 notifications</source>
        <translation>Sesión iniciada como %1, %2 notificaciones</translation>
    </message>
    <message>
        <source> (%1 new)</source>
        <translation> (nuevas: %1)</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>Sesión no iniciada</translation>
    </message>
    <message>
        <source>Last refresh %1</source>
        <translation>Última actualización: %1</translation>
    </message>
    <message>
        <source>Next try %1</source>
        <translation>Próximo intento: %1</translation>
    </message>
    <message>
        <source>Hide agent</source>
        <translation>Ocultar el agente</translation>
    </message>
    <message>
        <source>Mark all as read</source>
        <translation>Marcar todo como leído</translation>
    </message>
</context>
<context>
    <name>TLogin_Frame</name>
    <message>
        <source>&amp;User name:</source>
        <translation>&amp;Nombre de usuario:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Contraseña:</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message>
        <source>Free online &amp;sign up</source>
        <translation>&amp;Registrarse gratis en línea</translation>
    </message>
    <message>
        <source>The username and/or password you specified are not correct. </source>
        <translation>El nombre de usuario o la contraseña no son correctos. </translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Nombre de usuario</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>You need to login with your site cretentials to view your notifications</source>
        <translation>Inicie sesión con sus credenciales del sitio para ver sus notificaciones</translation>
    </message>
    <message>
        <source>Signing in…</source>
        <translation>Iniciando sesión…</translation>
    </message>
    <message>
        <source>Alt+L</source>
        <comment>the key of the Login button</comment>
        <translation>Alt+I</translation>
    </message>
</context>
<context>
    <name>T_List_Model</name>
    <message>
        <source>unread</source>
        <translation>no leído</translation>
    </message>
</context>
<context>
    <name>T_Notifications_Model</name>
    <message>
        <source>Message</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Date-time</source>
        <translation>Fecha y hora</translation>
    </message>
    <message>
        <source>Sender</source>
        <translation>Remitente</translation>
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
        <translation>Preferencias</translation>
    </message>
    <message>
        <source>Refresh interval</source>
        <translation>Intervalo de actualización</translation>
    </message>
    <message>
        <source>Refresh interval while online</source>
        <translation>Intervalo de actualización con conexión</translation>
    </message>
    <message>
        <source>While &amp;online:</source>
        <translation>Con &amp;conexión:</translation>
    </message>
    <message>
        <source>Refresh interval while offline</source>
        <translation>Intervalo de actualización sin conexión</translation>
    </message>
    <message>
        <source>While o&amp;ffline:</source>
        <translation>&amp;Sin conexión:</translation>
    </message>
    <message>
        <source>Desktop notifications</source>
        <translation>Notificaciones del escritorio</translation>
    </message>
    <message>
        <source>&amp;New notification!</source>
        <translation>¡&amp;Nueva notificación!</translation>
    </message>
    <message>
        <source>New &amp;data!</source>
        <translation>¡&amp;Datos nuevos!</translation>
    </message>
    <message>
        <source>Onl&amp;ine</source>
        <translation>Conec&amp;tado</translation>
    </message>
    <message>
        <source>Offlin&amp;e</source>
        <translation>S&amp;in conexión</translation>
    </message>
    <message>
        <source>until dismissed</source>
        <translation>hasta cerrarla</translation>
    </message>
    <message>
        <source>How long a notification stays</source>
        <translation>Tiempo que se muestra una notificación</translation>
    </message>
    <message>
        <source>&amp;Stay for:</source>
        <translation>&amp;Mostrar durante:</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Start at &amp;login</source>
        <translation>&amp;Ejecutar al iniciar sesión</translation>
    </message>
    <message>
        <source>Keep the password in the desktop &amp;keyring</source>
        <translation>Guardar la contraseña en el de&amp;pósito de claves del escritorio</translation>
    </message>
    <message>
        <source>Always start &amp;hidden in the notification area</source>
        <translation>Iniciar siempre &amp;oculto en el área de notificación</translation>
    </message>
</context>
<context>
    <name>T_RSS_Model</name>
    <message>
        <source>New/modified product</source>
        <translation>Producto nuevo/modificado</translation>
    </message>
    <message>
        <source>Date/time</source>
        <translation>Fecha y hora</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descripción</translation>
    </message>
</context>
<context>
    <name>T_Update_Check</name>
    <message>
        <source>New version %1.%2 of Fennatrope agent available! Click to open the download page in browser!</source>
        <translation>¡Nueva versión %1.%2 de Fennatrope agent disponible! ¡Haga clic para abrir la página de descargas en el navegador!</translation>
    </message>
</context>
</TS>
