// The CLAP entry record and factories: written with the CLAP layer.
