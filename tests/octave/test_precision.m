% The precision contract in the real host: tol below 1e-20 refused, data
% that floats cannot carry on the double path, and the accuracy warning
% with its identifier.
1;
rand('seed', 12); randn('seed', 12);
N1 = 16;  N2 = 12;  K = 60;
x1 = (rand(K, 1) - 0.5) * 2 * N1;  x2 = (rand(K, 1) - 0.5) * 2 * N2;
d = randn(K, 1) + 1i * randn(K, 1);
f = randn(N2, N1) + 1i * randn(N2, N1);
E = direct_adjoint(x1, x2, d, N1, N2);
e = direct_forward(x1, x2, f);
relerr = @(a, b) max(abs(a(:) - b(:))) / max(abs(b(:)));

% The floor of tol, for both transforms; 1e-20 itself runs.
expect_error(@() nufft2_adjoint(x1, x2, d, N1, N2, 1e-30), ...
  'tol = 1e-30 is below 1e-20: double precision cannot deliver more than about 1e-13; results would be less accurate than at the default');
expect_error(@() nufft2_forward(x1, x2, f, 9.99e-21), 'is below 1e-20');
assert(relerr(nufft2_adjoint(x1, x2, d, N1, N2, 1e-20), E) < 1e-11);
assert(relerr(nufft2_forward(x1, x2, f, 1e-20), e) < 1e-11);

% Scales where floats overflow or underflow take the double path: as
% accurate as at scale 1; inside [2^-64, 2^64] the float path scales exactly.
for s = [1e37, 1e39, 1e-39, 1e-45]
  assert(relerr(nufft2_adjoint(x1, x2, s * d, N1, N2, 1e-5) / s, E) < 1e-5, 'adjoint %g', s);
  assert(relerr(nufft2_forward(x1, x2, s * f, 1e-5) / s, e) < 1e-5, 'forward %g', s);
end
g = d / max(abs([real(d); imag(d)]));
F = nufft2_adjoint(x1, x2, g, N1, N2, 1e-5);
assert(isequal(nufft2_adjoint(x1, x2, g * 2^64, N1, N2, 1e-5), F * 2^64));
assert(! isequal(nufft2_adjoint(x1, x2, g * 2^65, N1, N2, 1e-5), F * 2^65));

% The warning: where the float path misses tol by more than ten times,
% with the identifier of the module, once per module load (clear shows it
% again); results unchanged; warning('off', id) silences it; a warning
% turned into an error ends the call cleanly.
idf = 'gaussgrid:nufft2_forward:singlePrecisionAccuracy';
ida = 'gaussgrid:nufft2_adjoint:singlePrecisionAccuracy';
lastwarn('');
t7 = nufft2_forward(x1, x2, f, 1e-7);
[msg, lastid] = lastwarn();
assert(strcmp(lastid, idf), 'last warning id "%s"', lastid);
assert(! isempty(strfind(msg, 'a tol below 1e-7 selects double precision')), msg);
assert(! isempty(strfind(msg, 'clear nufft2_forward to see it again')), msg);
lastwarn('');
for k = 1:4
  assert(isequal(nufft2_forward(x1, x2, f, 1e-7), t7));
end
assert(isempty(lastwarn()), 'repeated: %s', lastwarn());
clear nufft2_forward;
nufft2_forward(x1, x2, f, 1e-7);
[~, lastid] = lastwarn();
assert(strcmp(lastid, idf), 'after clear: "%s"', lastid);
lastwarn('');
nufft2_adjoint(x1, x2, d, 4096 * 2, 2, 1e-5);
[~, lastid] = lastwarn();
assert(strcmp(lastid, ida), 'adjoint: "%s"', lastid);
% Where the float path meets tol, or the double path runs: no warning.
clear nufft2_adjoint nufft2_forward;
lastwarn('');
nufft2_adjoint(x1, x2, d, N1, N2, 1e-5);
nufft2_forward(x1, x2, f, 9.9e-8);
nufft2_adjoint(x1, x2, 1e39 * d, N1, N2, 1e-7);
assert(isempty(lastwarn()), lastwarn());
state = warning('off', idf);
assert(isequal(nufft2_forward(x1, x2, f, 1e-7), t7));
assert(isempty(lastwarn()), lastwarn());
warning(state);
clear nufft2_adjoint;
warning('error', ida);
expect_error(@() nufft2_adjoint(x1, x2, d, N1, N2, 1e-7), 'single-precision path');
warning(state);
warning('on', ida);
