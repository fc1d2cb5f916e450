// RBJ biquads: written with the signal blocks.
