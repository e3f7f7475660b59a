Title    :
Composer :
Key      :            Tempo :       Signature :
Style    :

Tracks
  tk  instrument              sound / patch         notes
  00
  01
  02
  03

Ideas
-
